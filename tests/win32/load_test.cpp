// The DLL's surface: its export and import tables, its variables before and
// after start-up, and its version, all through the real Tamrix.dll.
#include <cstdio>
#include <cstring>

#include "host/addresses.h"
#include "win32/stand_in_host.h"
#include "win32/pe_image.h"

namespace {

// Compared as a whole set, so a name added to or dropped from the DLL's exports fails the test
// until this list follows. The first twelve are functions, the other eleven variables.
const std::set<std::string> kExports = {
    "updateLinearMotion", "changeThrottleEvent", "engageMaxPower", "increaseFuelMix", "decreaseFuelMix",
    "inPlayersAircraftCtor", "shouldUnjam", "displayInfo", "RoutedCreateFileA", "RoutedFindFirstFileA",
    "computeAirDensity", "getVersion",
    "engine_type", "rotary_constant", "stationary_constant", "seaLevelTemperature", "seaLevelPressure",
    "fuel_mix", "air_mix", "THR", "maxPowerOn", "player_altitude", "info_display",
};

using GetVersionFn = int(__stdcall*)();

// Loads the DLL without running its start-up (nor resolving its imports).
HMODULE mapTamrixOnly() {
    // DllMain is not called for this mapping, so the variables still hold their linked values.
    // Each caller frees it: a later ordinary load would otherwise get this same image back, its
    // start-up still not run.
    HMODULE module = LoadLibraryExA(TAMRIX_DLL_PATH, nullptr, DONT_RESOLVE_DLL_REFERENCES);
    EXPECT_NE(module, nullptr) << GetLastError();
    return module;
}

TEST(DllSurface, ExportsExactlyTheModulesNamesUndecorated) {
    HMODULE module = mapTamrixOnly();
    ASSERT_NE(module, nullptr);
    DWORD functions = 0;
    EXPECT_EQ(exportedNames(module, &functions), kExports);
    EXPECT_EQ(functions, kExports.size());  // no export by ordinal alone
    FreeLibrary(module);
}

TEST(DllSurface, ImportsOnlyKernel32AndMsvcrt) {
    HMODULE module = mapTamrixOnly();
    ASSERT_NE(module, nullptr);
    // The match is exact, so a runtime DLL pulled in by the toolchain, such as a shared libgcc,
    // fails here.
    EXPECT_EQ(importedModules(module), (std::set<std::string>{"KERNEL32.dll", "msvcrt.dll"}));
    // Delay-loaded modules stand in a directory of their own, apart from the import table.
    EXPECT_FALSE(hasDelayImports(module));
    FreeLibrary(module);
}

TEST(DllSurface, VariablesHoldTheirValuesAtLoadBeforeStartUp) {
    HMODULE module = mapTamrixOnly();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(*tamrixVariable<std::uint32_t>(module, "engine_type"), 0u);
    // Start-up without a settings file makes this 60, so 55 also shows that start-up has not run.
    EXPECT_EQ(*tamrixVariable<std::uint32_t>(module, "rotary_constant"), 55u);
    EXPECT_EQ(*tamrixVariable<std::uint32_t>(module, "stationary_constant"), 25u);
    EXPECT_EQ(*tamrixVariable<float>(module, "seaLevelTemperature"), 15.0f);
    EXPECT_EQ(*tamrixVariable<float>(module, "seaLevelPressure"), 95991.84375f);
    for (const char* name : {"fuel_mix", "air_mix", "THR", "player_altitude"})
        EXPECT_EQ(*tamrixVariable<float>(module, name), 0.0f) << name;
    EXPECT_EQ(*tamrixVariable<std::int32_t>(module, "maxPowerOn"), 0);
    const char* info = tamrixVariable<char>(module, "info_display");
    static const char zeros[1024] = {};
    EXPECT_EQ(std::memcmp(info, zeros, sizeof zeros), 0);
    // Called with imports unresolved and DllMain not run, so getVersion may depend on neither.
    EXPECT_EQ(tamrixFunction<GetVersionFn>(module, "getVersion")(), 1163);
    FreeLibrary(module);
}

// Start-up runs inside loadTamrix, so the host image and the settings file must be ready before
// each load. TearDown also runs after a failed ASSERT, so no settings reach the next test.
class DllStartUp : public ::testing::Test {
protected:
    void SetUp() override {
        prepareStandInHost();
        std::remove("Tamrix.ini");
    }
    void TearDown() override { std::remove("Tamrix.ini"); }
};

TEST_F(DllStartUp, DefaultsWithoutASettingsFile) {
    HMODULE module = loadTamrix();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(*tamrixVariable<std::uint32_t>(module, "engine_type"), 0u);
    EXPECT_EQ(*tamrixVariable<std::uint32_t>(module, "rotary_constant"), 60u);
    EXPECT_EQ(*tamrixVariable<std::uint32_t>(module, "stationary_constant"), 25u);
    EXPECT_EQ(*tamrixVariable<float>(module, "seaLevelTemperature"), 15.0f);
    EXPECT_EQ(*tamrixVariable<float>(module, "seaLevelPressure"), 101324.7265625f);
    EXPECT_EQ(*tamrixVariable<float>(module, "fuel_mix"), 0.0f);
    EXPECT_EQ(tamrixFunction<GetVersionFn>(module, "getVersion")(), 1163);
    // The stand-in host image passes the guard, so start-up writes host memory.
    EXPECT_EQ(hostRead<std::int32_t>(kHostDefaultCampaignDay), 2421775);
    FreeLibrary(module);
}

TEST_F(DllStartUp, ReadsTamrixIniFromTheCurrentDirectory) {
    // Binary mode keeps each \r\n as written; text mode would turn it into \r\r\n.
    std::FILE* file = std::fopen("Tamrix.ini", "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("[Engine]\r\nType=3\r\nA=70\r\nPressure=720\r\nTemperature=-10\r\n[System]\r\nDateDir=0\r\n", file);
    std::fclose(file);
    // A marker, written after SetUp has prepared the image and before the load. With DateDir=0 it
    // must survive; the default start-up puts 2421775 there.
    hostWrite<std::int32_t>(kHostDefaultCampaignDay, 4242);
    HMODULE module = loadTamrix();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(*tamrixVariable<std::uint32_t>(module, "engine_type"), 3u);
    EXPECT_EQ(*tamrixVariable<std::uint32_t>(module, "rotary_constant"), 70u);
    EXPECT_EQ(*tamrixVariable<float>(module, "seaLevelTemperature"), -10.0f);
    // Pressure=720 gives the same value the DLL is linked with; had the key been ignored, start-up
    // would leave its default, 101324.7265625.
    EXPECT_EQ(*tamrixVariable<float>(module, "seaLevelPressure"), 95991.84375f);
    EXPECT_EQ(hostRead<std::int32_t>(kHostDefaultCampaignDay), 4242);
    FreeLibrary(module);
}

}  // namespace
