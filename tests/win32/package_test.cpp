// What dist/ ships beside the code: the version resources of the DLL and of
// tamrix.exe, the tool's manifest, and the sample Tamrix.ini, which the DLL
// must read as exactly the defaults.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tamrix_version.h"
#include "win32/stand_in_host.h"

namespace {

std::string versionString(const std::vector<char>& info, const char* name) {
    char* value = nullptr;
    UINT length = 0;
    const std::string path = std::string("\\StringFileInfo\\040904E4\\") + name;
    if (!VerQueryValueA(info.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) || value == nullptr)
        return "";
    return std::string(value);
}

// The file's version resource, empty when it has none.
std::vector<char> versionInfo(const char* path) {
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &handle);
    std::vector<char> info(size);
    if (size == 0 || !GetFileVersionInfoA(path, 0, size, info.data())) info.clear();
    return info;
}

const VS_FIXEDFILEINFO* fixedInfo(const std::vector<char>& info) {
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (info.empty() || !VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length) ||
        length < sizeof(VS_FIXEDFILEINFO) || fixed->dwSignature != 0xFEEF04BDu)
        return nullptr;
    return fixed;
}

TEST(Package, VersionResourceNamesTheModuleAndItsVersion) {
    const std::vector<char> info = versionInfo(TAMRIX_DLL_PATH);
    ASSERT_FALSE(info.empty()) << "no version resource in " << TAMRIX_DLL_PATH;
    const VS_FIXEDFILEINFO* fixed = fixedInfo(info);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
    EXPECT_EQ(fixed->dwFileVersionMS, fixed->dwProductVersionMS);

    // The version is getVersion()'s 1163 as major 1, minor 163, then the
    // release number, which the text says alike.
    TamrixLoad load;
    ASSERT_NO_FATAL_FAILURE(loadIntoStandInHost(load, "", Placement::Preferred));
    const auto getVersion = tamrixFunction<std::int32_t(__stdcall*)()>(load.module, "getVersion");
    EXPECT_EQ(HIWORD(fixed->dwFileVersionMS) * 1000 + LOWORD(fixed->dwFileVersionMS), getVersion());

    EXPECT_EQ(versionString(info, "ProductName"), "Tamrix");
    EXPECT_EQ(versionString(info, "OriginalFilename"), "Tamrix.dll");
    EXPECT_EQ(HIWORD(fixed->dwFileVersionLS), TAMRIX_RELEASE);
    EXPECT_EQ(LOWORD(fixed->dwFileVersionLS), 0);
    EXPECT_GE(TAMRIX_RELEASE, 1);  // the releases before the number are all 1.163.0.0
    const std::string release = "1.163." + std::to_string(TAMRIX_RELEASE) + ".0";
    EXPECT_EQ(versionString(info, "FileVersion"), release);
    EXPECT_EQ(versionString(info, "ProductVersion"), release);
    EXPECT_EQ(versionString(info, "FileDescription").rfind("Tamrix: engine model", 0), 0u);
}

TEST(Package, ToolShowsTheVersionOfTheDll) {
    const std::vector<char> dll = versionInfo(TAMRIX_DLL_PATH), tool = versionInfo(TAMRIX_TOOL_PATH);
    ASSERT_FALSE(tool.empty()) << "no version resource in " << TAMRIX_TOOL_PATH;
    const VS_FIXEDFILEINFO *dllFixed = fixedInfo(dll), *toolFixed = fixedInfo(tool);
    ASSERT_NE(dllFixed, nullptr);
    ASSERT_NE(toolFixed, nullptr);
    EXPECT_EQ(toolFixed->dwFileType, static_cast<DWORD>(VFT_APP));
    EXPECT_EQ(toolFixed->dwFileVersionMS, dllFixed->dwFileVersionMS);
    EXPECT_EQ(toolFixed->dwFileVersionLS, dllFixed->dwFileVersionLS);
    EXPECT_EQ(toolFixed->dwProductVersionMS, dllFixed->dwProductVersionMS);
    EXPECT_EQ(toolFixed->dwProductVersionLS, dllFixed->dwProductVersionLS);
    for (const char* name : {"FileVersion", "ProductVersion", "ProductName"})
        EXPECT_EQ(versionString(tool, name), versionString(dll, name)) << name;
    EXPECT_EQ(versionString(tool, "OriginalFilename"), "tamrix.exe");
}

TEST(Package, ToolManifestRunsItAsTheInvoker) {
    // The manifest as the loader reads it, into an activation context: a
    // malformed one is refused, and one without a run level leaves it to the
    // system, which may then send refused writes to the VirtualStore.
    ACTCTXA context{};
    context.cbSize = sizeof context;
    context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    context.lpSource = TAMRIX_TOOL_PATH;
    context.lpResourceName = MAKEINTRESOURCEA(1);  // the manifest a program is started with
    const HANDLE handle = CreateActCtxA(&context);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE) << "no manifest the loader takes in " << TAMRIX_TOOL_PATH
                                            << ", error " << GetLastError();
    ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION level{};
    EXPECT_TRUE(QueryActCtxW(0, handle, nullptr, RunlevelInformationInActivationContext, &level, sizeof level,
                             nullptr));
    EXPECT_EQ(level.RunLevel, ACTCTX_RUN_LEVEL_AS_INVOKER);
    EXPECT_EQ(level.UiAccess, 0u);
    ReleaseActCtx(handle);
}

TEST(Package, ToolManifestNamesEveryWindowsFromVistaOn) {
    // The Windows versions the tool was made for, as the loader reads them:
    // Windows applies no compatibility shims to a program that names its
    // own version (XP reads no such list). The elements' layout grew with
    // Windows 10 (a MaxVersionTested after each), so each identifier is
    // looked for in what the query gives.
    ACTCTXA context{};
    context.cbSize = sizeof context;
    context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    context.lpSource = TAMRIX_TOOL_PATH;
    context.lpResourceName = MAKEINTRESOURCEA(1);
    const HANDLE handle = CreateActCtxA(&context);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE) << GetLastError();
    alignas(8) unsigned char buffer[512] = {};
    SIZE_T length = 0;
    ASSERT_TRUE(QueryActCtxW(0, handle, nullptr, CompatibilityInformationInActivationContext, buffer, sizeof buffer,
                             &length))
        << GetLastError();
    ReleaseActCtx(handle);
    EXPECT_EQ(reinterpret_cast<const ACTIVATION_CONTEXT_COMPATIBILITY_INFORMATION*>(buffer)->ElementCount, 5u);
    const GUID versions[] = {
        {0xe2011457, 0x1546, 0x43c5, {0xa5, 0xfe, 0x00, 0x8d, 0xee, 0xe3, 0xd3, 0xf0}},  // Vista
        {0x35138b9a, 0x5d96, 0x4fbd, {0x8e, 0x2d, 0xa2, 0x44, 0x02, 0x25, 0xf9, 0x3a}},  // 7
        {0x4a2f28e3, 0x53b9, 0x4441, {0xba, 0x9c, 0xd6, 0x9d, 0x4a, 0x4a, 0x6e, 0x38}},  // 8
        {0x1f676c76, 0x80e1, 0x4239, {0x95, 0xbb, 0x83, 0xd0, 0xf6, 0xd0, 0xda, 0x78}},  // 8.1
        {0x8e0f7a12, 0xbfb3, 0x4fe8, {0xb9, 0xa5, 0x48, 0xfd, 0x50, 0xa1, 0x5a, 0x9a}},  // 10 and 11
    };
    const unsigned char* const begin = buffer;
    const unsigned char* const end = buffer + (length < sizeof buffer ? length : sizeof buffer);
    for (const GUID& version : versions) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&version);
        EXPECT_NE(std::search(begin, end, bytes, bytes + sizeof version), end)
            << std::hex << version.Data1 << " is not among the versions the manifest names";
    }
}

struct AfterStartUp {
    std::vector<std::uint8_t> image;  // the stand-in host image
    std::uint32_t engineType, rotaryConstant, stationaryConstant;
    float seaLevelTemperature, seaLevelPressure, fuelMix;
    float driftX, driftY;  // of a body stepped once at 1000 feet for a second
};

void startWith(const char* settings, AfterStartUp& after) {
    TamrixLoad load;
    ASSERT_NO_FATAL_FAILURE(loadIntoStandInHost(load, settings, Placement::Preferred));
    const auto* begin = reinterpret_cast<const std::uint8_t*>(std::uintptr_t{kStandInImageStart});
    after.image.assign(begin, begin + (kStandInImageEnd - kStandInImageStart));
    after.engineType = *tamrixVariable<std::uint32_t>(load.module, "engine_type");
    after.rotaryConstant = *tamrixVariable<std::uint32_t>(load.module, "rotary_constant");
    after.stationaryConstant = *tamrixVariable<std::uint32_t>(load.module, "stationary_constant");
    after.seaLevelTemperature = *tamrixVariable<float>(load.module, "seaLevelTemperature");
    after.seaLevelPressure = *tamrixVariable<float>(load.module, "seaLevelPressure");
    after.fuelMix = *tamrixVariable<float>(load.module, "fuel_mix");
    setBody(0.0f, 0.0f, 0.0f);
    enterSite(kMotionSite, kMotionContext, 0, 1.0f, 1000.0f);
    after.driftX = bodyX();
    after.driftY = bodyY();
}

TEST(Package, SampleSettingsFileReadsAsExactlyTheDefaults) {
    std::ifstream file(TAMRIX_SAMPLE_INI, std::ios::binary);
    ASSERT_TRUE(file) << "cannot read " << TAMRIX_SAMPLE_INI;
    std::stringstream text;
    text << file.rdbuf();
    // Every setting is in the sample, so it is read from the file, not defaulted.
    for (const char* key : {"Info=1", "NoLandFM=1", "DateDir=1", "ExtraSQs=1", "FrontGuns=1", "Unjam=1", "Tamrix=1",
                            "TamrixDT=10", "Velocity=0", "Angle=0", "Type=0", "A=60", "B=25", "Damage=1",
                            "Chances=20", "Temperature=15", "Pressure=760", "Log=1", "Reload=0"})
        EXPECT_NE(text.str().find(std::string("\n") + key + "\n"), std::string::npos) << key;

    AfterStartUp withSample, withoutFile;
    ASSERT_NO_FATAL_FAILURE(startWith(text.str().c_str(), withSample));
    ASSERT_NO_FATAL_FAILURE(startWith("", withoutFile));

    // The same patches at the same places, and the same host globals.
    std::size_t firstDifference = 0;
    while (firstDifference < withSample.image.size() &&
           withSample.image[firstDifference] == withoutFile.image[firstDifference])
        ++firstDifference;
    EXPECT_EQ(firstDifference, withSample.image.size())
        << "the images differ at 0x" << std::hex << kStandInImageStart + firstDifference;
    EXPECT_EQ(withSample.engineType, withoutFile.engineType);
    EXPECT_EQ(withSample.rotaryConstant, 60u);
    EXPECT_EQ(withSample.stationaryConstant, 25u);
    EXPECT_EQ(withSample.seaLevelTemperature, 15.0f);
    EXPECT_EQ(withSample.seaLevelPressure, withoutFile.seaLevelPressure);
    EXPECT_EQ(withSample.fuelMix, withoutFile.fuelMix);
    EXPECT_EQ(withSample.driftX, 0.0f);
    EXPECT_EQ(withSample.driftY, 0.0f);
}

}  // namespace
