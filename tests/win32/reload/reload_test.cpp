// [System] Reload=1 on the real Tamrix.dll in the stand-in host: Tamrix.ini
// saved while flying, the steps before and after it, settings that need a
// restart, the ways editors save, and a thousand saves under load. Once its
// watch has started the module stays loaded until the process ends, so each
// test runs in a process of its own (tests/win32/CMakeLists.txt); the loads
// with Reload 0 that a test compares against come first in it.
#include <windows.h>

#include <tlhelp32.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "win32/reload/flight_cpu.h"
#include "win32/stand_in_host.h"

namespace {

// Saves Tamrix.ini whole, as an editor that truncates and writes it does;
// tried again while the module's look holds the file for a moment.
void save(const char* name, const std::string& text) {
    for (;;) {
        const HANDLE file = CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
            CloseHandle(file);
            return;
        }
        ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        Sleep(1);
    }
}
void save(const std::string& text) { save("Tamrix.ini", text); }

std::string readLog() {
    const HANDLE file = CreateFileA("Tamrix.log", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "";
    std::string text(1 << 20, '\0');
    DWORD got = 0;
    ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &got, nullptr);
    CloseHandle(file);
    text.resize(got);
    return text;
}

std::vector<std::string> logLinesWith(const std::string& part) {
    std::vector<std::string> out;
    const std::string text = readLog();
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        if (line.find(part) != std::string::npos) out.push_back(line);
        at = end + 2;
    }
    return out;
}

// Waits until the log has that many lines holding part; a watch that never
// gets there fails here rather than holding the run.
void waitForLines(const std::string& part, std::size_t count) {
    for (int waited = 0; logLinesWith(part).size() < count; ++waited) {
        ASSERT_LT(waited, 30000) << "no " << count << " lines with \"" << part << "\" in Tamrix.log";
        Sleep(1);
    }
}

constexpr const char* kReadAgain = "Tamrix.ini read again";

// A motion step in the frame the host's clock tells; step() begins a frame
// of its own, as the host's clock moves on.
void stepInFrame(float height = 1000.0f) { enterSite(kMotionSite, kMotionContext, 0, 1.0f / 30.0f, height); }
void step(float height = 1000.0f) {
    setHostClockMs(hostRead<std::int32_t>(kHostClockMs) + 5);
    stepInFrame(height);
}

std::uint32_t threadsOfThisProcess() {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    std::uint32_t count = 0;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        count += entry.th32OwnerProcessID == GetCurrentProcessId();
    CloseHandle(snapshot);
    return count;
}

// Loads the module with the settings, keeping the file in place (the
// stand-in's load removes it after start-up).
void loadKeepingFile(TamrixLoad& load, const std::string& settings) {
    loadIntoStandInHost(load, settings.c_str(), Placement::Preferred);
    save(settings);
}

// ---- A flight whose file changes part-way ----------------------------------

constexpr int kSteps = 1600, kChangeAt = 300;

struct StepTaken {
    std::uint32_t x, y, accel, output, damage;  // bits
    bool operator==(const StepTaken&) const = default;
};

// One step of the flight: every input of the step set anew, so that what it
// takes depends on the settings in effect alone (and the wear's draws).
StepTaken flightStep(int k) {
    setHostClockMs(1000 * (k + 1));  // a wear check at every step after the first
    const auto height = static_cast<float>(200 + 41 * k);
    setPlayerAltitude(height);
    setBody(0.0f, 0.0f, 0.0f);
    setPlayerEngineOutput(static_cast<float>(40 + (k % 7) * 9));
    setPlayerEngineDamage(0.0f);
    stepInFrame(height);
    return {std::bit_cast<std::uint32_t>(bodyX()), std::bit_cast<std::uint32_t>(bodyY()),
            std::bit_cast<std::uint32_t>(bodyVerticalAccel()), std::bit_cast<std::uint32_t>(playerEngineOutput()),
            std::bit_cast<std::uint32_t>(playerEngineDamage())};
}

void beginFlight() {
    EXPECT_EQ(enterSite(kAircraftSite, 0, 4), 0x0C000000u);
    enterSite(kMaxPowerCave, 0, 8);
}

// The module's generator, from its seed: the runtime library's algorithm.
struct Draws {
    std::uint32_t state;
    std::int32_t next() {
        state = state * 214013u + 2531011u;
        return static_cast<std::int32_t>((state >> 16) & 0x7FFF);
    }
};

// The damage each step's wear check gives at max power, as the wear's
// rules read literally: chance c, a ramp from twice B = 300 - 240 c down to
// 120, one draw a check, a second for the share 1..31 on an event.
std::vector<std::uint32_t> damageAtMaxPower(std::time_t seed, double chanceBefore, double chanceAfter,
                                            const std::vector<StepTaken>& steps) {
    Draws draws{static_cast<std::uint32_t>(seed)};
    std::vector<std::uint32_t> damage(steps.size(), 0);
    int ticks = 0;
    for (std::size_t k = 1; k < steps.size(); ++k) {
        if (std::bit_cast<float>(steps[k].output) <= 20.0f) continue;
        ++ticks;
        const double b = 300.0 - (k < kChangeAt ? chanceBefore : chanceAfter) * 4.0 * 60.0;
        std::int32_t period = static_cast<std::int32_t>(2.0 * b - (ticks * (2.0 * b - 120.0)) / b);
        if (period < 120) period = 120;
        if (draws.next() % period != 0) continue;
        damage[k] = std::bit_cast<std::uint32_t>(static_cast<float>(draws.next() % 31 + 1));
    }
    return damage;
}

// Loaded at the start of a second, so that the seed is that second.
std::time_t loadAtASecondsStart(TamrixLoad& load, const std::string& settings) {
    const std::time_t now = std::time(nullptr);
    while (std::time(nullptr) == now) Sleep(1);
    const std::time_t seed = std::time(nullptr);
    loadKeepingFile(load, settings);
    EXPECT_EQ(std::time(nullptr), seed) << "the load spanned a second";
    return seed;
}

const std::string kOld = "[Wind]\nVelocity=20\nAngle=30\n[Engine]\nType=3\nA=60\nChances=20\n";
const std::string kNew = "[Wind]\nVelocity=35\nAngle=200\n[Engine]\nType=3\nA=75\nChances=100\nTemperature=-5\n"
                         "Pressure=740\n";

std::vector<StepTaken> flyFromStartUp(const std::string& settings) {
    TamrixLoad load;
    loadKeepingFile(load, settings);
    beginFlight();
    std::vector<StepTaken> steps;
    for (int k = 0; k < kSteps; ++k) steps.push_back(flightStep(k));
    return steps;
}

// Every step before the save takes what a start-up with the old file takes,
// every step after it what one with the new file takes, to the bit: the
// drift of both components, the gravity step, the engine output, and the
// wear with its max-power ramp's constant worked out again for the new
// chance.
TEST(Reload, AFlightTakesTheNewFileWholeAtTheNextStep) {
    const std::vector<StepTaken> fromOld = flyFromStartUp(kOld);
    const std::vector<StepTaken> fromNew = flyFromStartUp(kNew);

    TamrixLoad load;
    const std::time_t seed = loadAtASecondsStart(load, "[System]\nReload=1\n" + kOld);
    beginFlight();
    std::vector<StepTaken> steps;
    for (int k = 0; k < kSteps; ++k) {
        if (k == kChangeAt) {
            save("[System]\nReload=1\n" + kNew);
            ASSERT_NO_FATAL_FAILURE(waitForLines(kReadAgain, 1));
        }
        steps.push_back(flightStep(k));
    }

    int wrongBefore = 0, wrongAfter = 0, damaged = 0;
    const std::vector<std::uint32_t> damage = damageAtMaxPower(seed, 0.2, 1.0, steps);
    for (int k = 0; k < kSteps; ++k) {
        StepTaken expected = k < kChangeAt ? fromOld[k] : fromNew[k];
        expected.damage = damage[k];
        damaged += damage[k] != 0;
        if (steps[k] != expected) ++(k < kChangeAt ? wrongBefore : wrongAfter);
    }
    EXPECT_EQ(wrongBefore, 0);
    EXPECT_EQ(wrongAfter, 0);
    EXPECT_GT(damaged, 0);  // the wear was seen to act
    EXPECT_NE(fromOld[kChangeAt].x, fromNew[kChangeAt].x);
    EXPECT_NE(fromOld[kChangeAt].output, fromNew[kChangeAt].output);
    std::printf("%d steps, the file saved before step %d, %d damage events foreseen and seen\n", kSteps, kChangeAt,
                damaged);
}

// ---- Settings that need a restart ------------------------------------------

// The host's code and data but its clock, which each step moves on.
std::vector<std::uint8_t> hostCode() {
    const auto* start = reinterpret_cast<const std::uint8_t*>(std::uintptr_t{kStandInImageStart});
    std::vector<std::uint8_t> bytes(start, start + (kPlayerAircraft - kStandInImageStart));
    std::fill_n(bytes.begin() + (kHostClockMs - kStandInImageStart), 4, std::uint8_t{0});
    return bytes;
}

TEST(Reload, ASettingThatDecidesAPatchIsNotTakenAndSaysARestartIsNeeded) {
    TamrixLoad load;
    loadKeepingFile(load, "[System]\nReload=1\n");
    const float& temperature = *tamrixVariable<float>(load.module, "seaLevelTemperature");
    const char* infoDisplay = tamrixVariable<char>(load.module, "info_display");
    step();
    const std::vector<std::uint8_t> before = hostCode();
    save("[System]\nReload=1\nInfo=0\nDateDir=0\nFrontGuns=0\nLog=2\n[Gun]\nTamrixDT=11\nUnjam=0\n"
         "[Engine]\nTemperature=5\n");
    ASSERT_NO_FATAL_FAILURE(waitForLines(kReadAgain, 1));
    step();
    EXPECT_EQ(temperature, 5.0f);
    EXPECT_TRUE(hostCode() == before) << "host code patched or unpatched";
    EXPECT_EQ(logLinesWith("needs a restart"),
              (std::vector<std::string>{
                  "reload: [System] Info=0 needs a restart (start-up took 1); not applied",
                  "reload: [Gun] Unjam=0 needs a restart (start-up took 1); not applied",
                  "reload: [Gun] TamrixDT=11 needs a restart (start-up took 10); not applied",
                  "reload: [System] DateDir=0 needs a restart (start-up took 1); not applied",
                  "reload: [System] FrontGuns=0 needs a restart (start-up took 1); not applied",
                  "reload: [System] Log=2 needs a restart (start-up took 1); not applied",
              }));
    // The report's own line for the setting, by the real settings reader.
    EXPECT_EQ(logLinesWith("setting: [System] Reload"),
              (std::vector<std::string>{"setting: [System] Reload=1 (file)"}));
    enterSite(kInfoLineSite, 0, 0);
    EXPECT_EQ(std::string(infoDisplay).substr(0, 74),
              "Tamrix.ini reloaded; restart for Info, Unjam, TamrixDT, DateDir, FrontGuns");
}

// ---- Editors ---------------------------------------------------------------

// Steps for a while, as the host goes on flying, failing on any value of A
// but the one expected.
void flyKeeping(const std::uint32_t& rotary, std::uint32_t expected, int steps) {
    for (int i = 0; i < steps; ++i) {
        step();
        ASSERT_EQ(rotary, expected) << "a value of a file not yet saved whole";
        Sleep(10);
    }
}

std::string withA(int a) { return "[System]\nReload=1\n[Engine]\nA=" + std::to_string(a) + "\n"; }

TEST(Reload, EditorsHalfWritesRenamesDeletesAndLocksNeverGiveAHalfFile) {
    TamrixLoad load;
    loadKeepingFile(load, withA(61));
    const std::uint32_t& rotary = *tamrixVariable<std::uint32_t>(load.module, "rotary_constant");
    step();

    // Written in two halves with a pause, the file held open between them:
    // the first half alone would read A=6.
    const HANDLE file = CreateFileA("Tamrix.ini", GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const std::string whole = withA(62);
    DWORD written = 0;
    WriteFile(file, whole.data(), static_cast<DWORD>(whole.size() - 2), &written, nullptr);
    ASSERT_NO_FATAL_FAILURE(flyKeeping(rotary, 61, 60));
    WriteFile(file, whole.data() + whole.size() - 2, 2, &written, nullptr);
    CloseHandle(file);
    ASSERT_NO_FATAL_FAILURE(waitForLines(kReadAgain, 1));
    step();
    EXPECT_EQ(rotary, 62u);

    // A temporary file renamed over it.
    save("Tamrix.tmp", withA(63));
    while (!MoveFileExA("Tamrix.tmp", "Tamrix.ini", MOVEFILE_REPLACE_EXISTING)) Sleep(1);
    ASSERT_NO_FATAL_FAILURE(waitForLines(kReadAgain, 2));
    step();
    EXPECT_EQ(rotary, 63u);

    // Deleted: the values stay; put back, it is read again.
    while (!DeleteFileA("Tamrix.ini")) Sleep(1);
    ASSERT_NO_FATAL_FAILURE(waitForLines("Tamrix.ini is gone", 1));
    ASSERT_NO_FATAL_FAILURE(flyKeeping(rotary, 63, 10));
    save(withA(64));
    ASSERT_NO_FATAL_FAILURE(waitForLines(kReadAgain, 3));
    step();
    EXPECT_EQ(rotary, 64u);

    // Locked by its editor, which writes it meanwhile: said once, read once let go.
    const HANDLE locked =
        CreateFileA("Tamrix.ini", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    const std::string next = withA(65);
    WriteFile(locked, next.data(), static_cast<DWORD>(next.size()), &written, nullptr);
    ASSERT_NO_FATAL_FAILURE(waitForLines("held open by another program", 1));
    ASSERT_NO_FATAL_FAILURE(flyKeeping(rotary, 64, 30));
    CloseHandle(locked);
    ASSERT_NO_FATAL_FAILURE(waitForLines(kReadAgain, 4));
    step();
    EXPECT_EQ(rotary, 65u);
    EXPECT_EQ(logLinesWith("held open by another program").size(), 1u);
    EXPECT_EQ(logLinesWith("Tamrix.ini is gone").size(), 1u);
}

// ---- A thousand saves under load -------------------------------------------

// Wine counts neither handles nor private bytes for a process: a leaked
// handle shows as a higher value of the next handle made (the table hands
// out the lowest free one), and memory as committed private pages.
struct Figures {
    std::uintptr_t nextHandle;
    std::size_t privateBytes;
};

Figures figuresNow() {
    Figures f{};
    // The next handle is the lowest free one, which the openers' handles of
    // the moment push up by chance: the least of a few looks is what stays.
    f.nextHandle = ~std::uintptr_t{0};
    for (int look = 0; look < 16; ++look) {
        const HANDLE probe = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        f.nextHandle = std::min(f.nextHandle, reinterpret_cast<std::uintptr_t>(probe));
        CloseHandle(probe);
        Sleep(1);
    }
    MEMORY_BASIC_INFORMATION region{};
    for (auto* at = static_cast<const char*>(nullptr);
         VirtualQuery(at, &region, sizeof region) == sizeof region && region.RegionSize != 0;
         at = static_cast<const char*>(region.BaseAddress) + region.RegionSize)
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) f.privateBytes += region.RegionSize;
    return f;
}

// Two sets whose every value tells them apart: X blows along y alone, Y
// along x.
const std::string kSetX = "[System]\nReload=1\n[Wind]\nVelocity=10\nAngle=0\n[Engine]\nA=61\nB=26\nTemperature=10\n";
const std::string kSetY = "[System]\nReload=1\n[Wind]\nVelocity=30\nAngle=90\n[Engine]\nA=71\nB=36\nTemperature=20\n";

TEST(Reload, AThousandSavesWhileEightThreadsOpenRoutedFilesAndTheHostSteps) {
    CreateDirectoryA("date", nullptr);
    CreateDirectoryA("date\\180601", nullptr);
    save("date\\180601\\x.dat", "dated");
    TamrixLoad load;
    loadKeepingFile(load, kSetX);
    const std::uint32_t& rotary = *tamrixVariable<std::uint32_t>(load.module, "rotary_constant");
    const std::uint32_t& stationary = *tamrixVariable<std::uint32_t>(load.module, "stationary_constant");
    const float& temperature = *tamrixVariable<float>(load.module, "seaLevelTemperature");
    using RoutedOpen = HANDLE(WINAPI*)(const char*, DWORD, DWORD, void*, DWORD, DWORD, HANDLE);
    const auto routedOpen = tamrixFunction<RoutedOpen>(load.module, "RoutedCreateFileA");

    std::atomic<bool> stop{false};
    std::atomic<long> opens{0}, failedOpens{0};
    std::vector<std::thread> openers;
    for (int t = 0; t < 8; ++t)
        openers.emplace_back([&] {
            while (!stop.load()) {
                const HANDLE h = routedOpen("x.dat", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
                if (h == INVALID_HANDLE_VALUE) ++failedOpens;
                else CloseHandle(h);
                ++opens;
            }
        });
    step();

    // The figures are taken by the writer after its first 100 saves, the
    // routed opens, the steps and the watch all under way, and again after
    // the last, under the same load.
    Figures before{}, after{};
    std::atomic<bool> saved{false};
    std::thread writer([&] {
        for (int i = 0; i < 1000; ++i) {
            // Every 50th save is left to settle, so that sets are taken all
            // along, Y and X in turn (X is start-up's).
            const bool settles = i % 50 == 49;
            save((settles ? i / 50 % 2 == 0 : i % 2 == 0) ? kSetY : kSetX);
            if (settles) waitForLines(kReadAgain, static_cast<std::size_t>(i / 50 + 1));
            else Sleep(1);
            if (i == 99) before = figuresNow();
        }
        after = figuresNow();
        saved.store(true);
    });
    long steps = 0, torn = 0;
    std::uint32_t seenX = 0, seenY = 0;
    while (!saved.load()) {
        setBody(0.0f, 0.0f, 0.0f);
        step();
        ++steps;
        const bool x = rotary == 61 && stationary == 26 && temperature == 10.0f && bodyX() == 0.0f && bodyY() > 0.5f;
        const bool y = rotary == 71 && stationary == 36 && temperature == 20.0f && bodyX() > 1.5f;
        torn += !x && !y;
        seenX += x;
        seenY += y;
    }
    writer.join();
    stop.store(true);
    for (std::thread& t : openers) t.join();
    const std::size_t reloads = logLinesWith(kReadAgain).size();

    EXPECT_EQ(torn, 0);
    EXPECT_EQ(failedOpens.load(), 0);
    EXPECT_GE(reloads, 20u);
    EXPECT_GT(seenX, 0u);
    EXPECT_GT(seenY, 0u);
    // Each routed open holds a handle for a moment: up to 8 at once.
    EXPECT_LE(after.nextHandle, before.nextHandle + 4 * 16);
    EXPECT_LT(after.privateBytes, before.privateBytes + 1024 * 1024);
    std::printf("1000 saves, %zu sets taken, %ld steps, %ld routed opens; next handle 0x%lx before, 0x%lx after; "
                "private committed bytes %lu before, %lu after\n",
                reloads, steps, opens.load(), static_cast<unsigned long>(before.nextHandle),
                static_cast<unsigned long>(after.nextHandle), static_cast<unsigned long>(before.privateBytes),
                static_cast<unsigned long>(after.privateBytes));
}

// ---- Editors saving while flying -------------------------------------------

// The slot of Tamrix.dll's import table through which it calls a function.
void** importSlot(HMODULE module, const char* function) {
    const auto* base = reinterpret_cast<const BYTE*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (const auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name != 0;
         ++d) {
        const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA32*>(base + d->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA32*>(const_cast<BYTE*>(base) + d->FirstThunk);
        for (std::size_t i = 0; names[i].u1.AddressOfData != 0; ++i) {
            if (names[i].u1.Ordinal & IMAGE_ORDINAL_FLAG32) continue;
            const auto* name = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names[i].u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(name->Name), function) == 0)
                return reinterpret_cast<void**>(&slots[i].u1.Function);
        }
    }
    ADD_FAILURE() << "Tamrix.dll imports no " << function;
    return nullptr;
}

void replaceImport(HMODULE module, const char* function, void* replacement) {
    void** slot = importSlot(module, function);
    if (slot == nullptr) return;
    DWORD was = 0;
    VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &was);
    *slot = replacement;
    VirtualProtect(slot, sizeof *slot, was, &was);
}

// Every open of Tamrix.ini by the module, counted on the way to the system's.
std::atomic<long> settingsOpens{0};
HANDLE WINAPI countingCreateFileW(const wchar_t* name, DWORD access, DWORD share, SECURITY_ATTRIBUTES* security,
                                  DWORD disposition, DWORD flags, HANDLE model) {
    const std::size_t length = std::wcslen(name);
    if (length >= 10 && _wcsicmp(name + length - 10, L"Tamrix.ini") == 0) ++settingsOpens;
    return CreateFileW(name, access, share, security, disposition, flags, model);
}

// One save as an editor makes it, tried once: whether it went through.
enum class Editor { RenameOver, TruncateAndWrite, ReplaceFile };

bool writeWhole(const char* name, const std::string& text, DWORD share) {
    const HANDLE file =
        CreateFileA(name, GENERIC_WRITE, share, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                    written == text.size();
    return CloseHandle(file) && ok;
}

bool saveOnce(Editor editor, const std::string& text, DWORD& error) {
    bool ok = false;
    switch (editor) {
        case Editor::RenameOver:
            ok = writeWhole("Tamrix.tmp", text, 0) && MoveFileExA("Tamrix.tmp", "Tamrix.ini", MOVEFILE_REPLACE_EXISTING);
            break;
        case Editor::TruncateAndWrite: ok = writeWhole("Tamrix.ini", text, 0); break;
        case Editor::ReplaceFile:
            ok = writeWhole("Tamrix.new", text, 0) &&
                 ReplaceFileA("Tamrix.ini", "Tamrix.new", "Tamrix.bak", REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                              nullptr);
            break;
    }
    error = ok ? 0 : GetLastError();
    return ok;
}

// The host steps every 5 ms while another program saves Tamrix.ini 30 to 60
// ms apart, as each editor saves, never trying a save again: not one fails,
// the host never sees a value of a file not saved whole, and once the saves
// stop the last one is taken.
TEST(Reload, EditorsSavingWhileFlyingNeverFail) {
    TamrixLoad load;
    loadKeepingFile(load, withA(100));
    const std::uint32_t& rotary = *tamrixVariable<std::uint32_t>(load.module, "rotary_constant");
    replaceImport(load.module, "CreateFileW", reinterpret_cast<void*>(&countingCreateFileW));
    step();

    std::minstd_rand random(37);
    std::size_t reloads = 0;
    for (const Editor editor : {Editor::RenameOver, Editor::TruncateAndWrite, Editor::ReplaceFile}) {
        std::atomic<bool> done{false};
        std::atomic<int> failures{0}, saves{0};
        std::atomic<DWORD> firstError{0};
        std::atomic<std::uint32_t> lastA{0};
        std::thread editorThread([&] {
            for (int i = 0; i < 200; ++i) {
                const std::uint32_t a = 101 + static_cast<std::uint32_t>(random() % 900);
                DWORD error = 0;
                if (saveOnce(editor, withA(static_cast<int>(a)), error)) {
                    lastA = a;
                } else {
                    if (++failures == 1) firstError = error;
                }
                ++saves;
                Sleep(30 + random() % 31);
            }
            done = true;
        });
        std::uint32_t torn = 0;
        while (!done.load()) {
            step();
            torn += rotary != 100 && (rotary < 101 || rotary > 1000);
            Sleep(5);
        }
        editorThread.join();
        EXPECT_EQ(failures.load(), 0) << "saves that failed, the first with error " << firstError.load() << ", of "
                                      << saves.load() << " (editor " << static_cast<int>(editor) << ")";
        EXPECT_EQ(torn, 0u);
        ++reloads;
        ASSERT_NO_FATAL_FAILURE(waitForLines(kReadAgain, reloads));
        step();
        EXPECT_EQ(rotary, lastA.load());
        // The next editor starts from a value of its own.
        ASSERT_TRUE(writeWhole("Tamrix.ini", withA(100), 0));
        ++reloads;
        ASSERT_NO_FATAL_FAILURE(waitForLines(kReadAgain, reloads));
        step();
    }
    std::printf("3 editors, 200 saves each 30-60 ms apart, none failed; Tamrix.ini opened %ld times by the module\n",
                settingsOpens.load());
}

// ---- What a look costs -------------------------------------------------------

// Flies for the time given, a step every 5 ms; the process's CPU seconds meanwhile.
double flyFor(DWORD ms) {
    return cpuOfFlight(ms, [] { step(); });
}

// The watch looks at the size and time; the bytes are read after a change
// alone (twice, to see them settled, and once more when the file's time is
// older than a coarse file clock's step), and a file far larger than a
// settings file is never read, which is said once. The CPU figures are
// printed, not judged (make bench puts them side by side).
TEST(Reload, TheFileIsReadOnlyAfterAChangeAndAHugeOneNever) {
    TamrixLoad load;
    loadKeepingFile(load, withA(61));
    const std::uint32_t& rotary = *tamrixVariable<std::uint32_t>(load.module, "rotary_constant");
    replaceImport(load.module, "CreateFileW", reinterpret_cast<void*>(&countingCreateFileW));
    step();
    flyFor(5000);  // the first settled look, and the one once its time is old
    const long perChange = settingsOpens.load();
    EXPECT_EQ(perChange, 3);
    const double smallCpu = flyFor(3000);
    EXPECT_EQ(settingsOpens.load(), perChange);
    save(withA(62));
    ASSERT_NO_FATAL_FAILURE(waitForLines(kReadAgain, 1));
    flyFor(5000);
    EXPECT_EQ(rotary, 62u);
    EXPECT_EQ(settingsOpens.load(), 2 * perChange);

    // 22 MB: a settings file with a huge comment pasted into it.
    const std::string huge = withA(63) + ";" + std::string(22 * 1024 * 1024, 'x') + "\n";
    save(huge);
    ASSERT_NO_FATAL_FAILURE(waitForLines("far more than a settings file holds", 1));
    const double hugeCpu = flyFor(3000);
    save(huge + ";\n");
    flyFor(2000);
    EXPECT_EQ(rotary, 62u);
    EXPECT_EQ(settingsOpens.load(), 2 * perChange) << "a huge file read";
    EXPECT_EQ(logLinesWith("far more than a settings file holds"),
              (std::vector<std::string>{logLinesWith("far more than a settings file holds")[0]}));
    // Its size as the look found it, amid the save or after it.
    EXPECT_NE(logLinesWith("far more")[0].find(" KB, far more than a settings file holds: it is not read again while "
                                               "it is over 64 KB"),
              std::string::npos);
    save(withA(64));
    ASSERT_NO_FATAL_FAILURE(waitForLines(kReadAgain, 2));
    step();
    EXPECT_EQ(rotary, 64u);
    std::printf("CPU of 3 s of flight: %.3f s with a small Tamrix.ini, %.3f s with a 22 MB one\n", smallCpu, hugeCpu);
}

// ---- What the log and the info line say --------------------------------------

std::string infoLine(HMODULE module) {
    enterSite(kInfoLineSite, 0, 0);
    return tamrixVariable<char>(module, "info_display");
}

std::vector<std::string> reloadLinesSince(std::size_t& seen) {
    std::vector<std::string> out;
    const std::vector<std::string> all = logLinesWith("");
    std::size_t count = 0;
    for (const std::string& line : all) {
        if (line.rfind("reload: ", 0) != 0 && !(count > 0 && line.rfind("setting: ", 0) == 0)) continue;
        if (line.rfind("reload: ", 0) == 0 || count > 0) ++count;
        if (count > seen) out.push_back(line.rfind("reload: 2", 0) == 0 ? "reload: " + line.substr(28) : line);
    }
    seen = count;
    return out;
}

// The count names what was taken; a setting that needs a restart is said
// against what start-up installed while the file differs from it, and once
// more when it is put back; the info line says the same.
TEST(Reload, TheCountAndTheRestartNotesSayWhatIsSo) {
    TamrixLoad load;
    loadKeepingFile(load, "[System]\nReload=1\n");
    step();
    flyFor(1500);
    std::size_t seen = 0;
    EXPECT_EQ(reloadLinesSince(seen), std::vector<std::string>{});
    const auto saveAndSay = [&](const std::string& settings) {
        save(settings);
        waitForLines(kReadAgain, logLinesWith(kReadAgain).size() + 1);
        step();
        std::vector<std::string> said = reloadLinesSince(seen);
        const std::string line = infoLine(load.module);
        said.push_back(line.substr(0, line.find(" | ")));
        return said;
    };
    EXPECT_EQ(saveAndSay("[System]\nReload=1\nInfo=0\n[Engine]\nTemperature=5\n"),
              (std::vector<std::string>{
                  "reload: Tamrix.ini read again: 1 setting changed, 1 not applied until a restart",
                  "setting: [Engine] Temperature=5 (was 15)",
                  "reload: [System] Info=0 needs a restart (start-up took 1); not applied",
                  "Tamrix.ini reloaded; restart for Info",
              }));
    EXPECT_EQ(saveAndSay("[System]\nReload=1\nInfo=0\n[Engine]\nTemperature=5\nA=70\n"),
              (std::vector<std::string>{
                  "reload: Tamrix.ini read again: 1 setting changed",
                  "setting: [Engine] A=70 (was 60)",
                  "reload: [System] Info=0 still needs a restart (start-up took 1); not applied",
                  "Tamrix.ini reloaded; restart for Info",
              }));
    EXPECT_EQ(saveAndSay("[System]\nReload=1\nInfo=1\n[Engine]\nTemperature=5\nA=70\n"),
              (std::vector<std::string>{
                  "reload: Tamrix.ini read again: 0 settings changed",
                  "reload: [System] Info=1 is what start-up took again: no restart needed for it",
                  "Tamrix.ini reloaded",
              }));
}

// With Damage 0, start-up reads no Chances, and neither does the watch: a
// Chances in the file is no change, so nothing is said until a save.
TEST(Reload, ChancesWithDamageOffIsNoReload) {
    TamrixLoad load;
    loadKeepingFile(load, "[System]\nReload=1\n[Engine]\nDamage=0\nChances=50\n");
    step();
    flyFor(2500);
    EXPECT_EQ(logLinesWith(kReadAgain).size(), 0u);
    EXPECT_EQ(infoLine(load.module).rfind("ammo:", 0), 0u);
    std::size_t seen = 0;
    reloadLinesSince(seen);
    save("[System]\nReload=1\n[Engine]\nDamage=0\nChances=50\nA=70\n");
    ASSERT_NO_FATAL_FAILURE(waitForLines(kReadAgain, 1));
    step();
    EXPECT_EQ(reloadLinesSince(seen), (std::vector<std::string>{"reload: Tamrix.ini read again: 1 setting changed",
                                                                "setting: [Engine] A=70 (was 60)"}));
    EXPECT_EQ(infoLine(load.module).rfind("Tamrix.ini reloaded | ammo:", 0), 0u);
}

// ---- Frames, the sea level, the module's own life ------------------------------

// Every body of a frame is stepped with one set: a set handed over amid a
// frame is taken at the first step of the next one, which the host's clock
// tells.
TEST(Reload, OneFrameOneSet) {
    TamrixLoad load;
    loadKeepingFile(load, "[System]\nReload=1\n[Wind]\nVelocity=10\nAngle=90\n");
    step();
    save("[System]\nReload=1\n[Wind]\nVelocity=30\nAngle=90\n");
    ASSERT_NO_FATAL_FAILURE(waitForLines(kReadAgain, 1));
    std::vector<float> drift;
    for (int body = 0; body < 4; ++body) {
        setBody(0.0f, 0.0f, 0.0f);
        stepInFrame();
        drift.push_back(bodyX());
    }
    setBody(0.0f, 0.0f, 0.0f);
    step();
    const float nextFrame = bodyX();
    EXPECT_GT(drift[0], 0.0f);
    for (const float x : drift) EXPECT_EQ(x, drift[0]) << "a body of the frame stepped with the new set";
    EXPECT_NEAR(nextFrame, 3.0f * drift[0], 1e-4f);
}

// The engine output of steps at one altitude, each from the same output.
std::vector<std::uint32_t> levelFlight(int steps) {
    std::vector<std::uint32_t> out;
    for (int k = 0; k < steps; ++k) {
        setPlayerAltitude(3000.0f);
        setPlayerEngineOutput(80.0f);
        step(3000.0f);
        out.push_back(std::bit_cast<std::uint32_t>(playerEngineOutput()));
    }
    return out;
}

const std::string kColdSea = "[Engine]\nDamage=0\nType=3\n";
const std::string kWarmSea = kColdSea + "Temperature=35\nPressure=700\n";

// A new sea level reaches the engine at the next step though the altitude
// stays the same, as a start-up with the new file has it, to the bit.
TEST(Reload, ANewSeaLevelAtOneAltitudeIsTakenAtTheNextStep) {
    std::vector<std::uint32_t> fromWarm;
    {
        TamrixLoad first;
        loadKeepingFile(first, kWarmSea);
        beginFlight();
        fromWarm = levelFlight(3);
    }
    TamrixLoad load;
    loadKeepingFile(load, "[System]\nReload=1\n" + kColdSea);
    beginFlight();
    const std::vector<std::uint32_t> fromCold = levelFlight(3);
    save("[System]\nReload=1\n" + kWarmSea);
    ASSERT_NO_FATAL_FAILURE(waitForLines(kReadAgain, 1));
    const std::vector<std::uint32_t> after = levelFlight(3);
    EXPECT_NE(fromCold[2], fromWarm[2]);
    EXPECT_EQ(after, fromWarm);
}

// CreateThread failing, made so through the module's import table: said
// once, the game goes on with the settings of its start, and the module is
// not pinned (FreeLibrary unloads it).
HANDLE WINAPI failingCreateThread(SECURITY_ATTRIBUTES*, SIZE_T, LPTHREAD_START_ROUTINE, void*, DWORD, DWORD*) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
}

TEST(Reload, AWatchThatCannotStartIsSaidOnceAndPinsNothing) {
    const std::uint32_t threads = threadsOfThisProcess();
    TamrixLoad load;
    loadKeepingFile(load, withA(61));
    const std::uint32_t& rotary = *tamrixVariable<std::uint32_t>(load.module, "rotary_constant");
    replaceImport(load.module, "CreateThread", reinterpret_cast<void*>(&failingCreateThread));
    step();
    save(withA(62));
    flyFor(2000);
    EXPECT_EQ(rotary, 61u);
    EXPECT_EQ(threadsOfThisProcess(), threads);
    const std::vector<std::string> said = logLinesWith("reload: ");
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].substr(28), "the watch of Tamrix.ini could not be started (error 8): it is not read again until "
                                  "the game starts again");
    FreeLibrary(load.module);
    load.module = nullptr;
    EXPECT_EQ(GetModuleHandleA("Tamrix.dll"), nullptr) << "pinned with no watch";
}

// A FreeLibrary once the watch has started leaves the module loaded: the
// host goes on stepping through it and the watch goes on taking saves.
TEST(Reload, FreeLibraryAfterTheWatchStartedTheGameGoesOn) {
    TamrixLoad load;
    loadKeepingFile(load, withA(61));
    const std::uint32_t& rotary = *tamrixVariable<std::uint32_t>(load.module, "rotary_constant");
    step();
    EXPECT_TRUE(FreeLibrary(load.module));
    load.module = nullptr;
    EXPECT_NE(GetModuleHandleA("Tamrix.dll"), nullptr);
    flyFor(300);
    save(withA(62));
    ASSERT_NO_FATAL_FAILURE(waitForLines(kReadAgain, 1));
    flyFor(300);
    EXPECT_EQ(rotary, 62u);
}

// A save that keeps the size and puts the last-write time back where it was,
// as on a drive whose file times move in steps of 2 s: the file taken just
// after its write is read once more when its time is older than such a
// step, and the save is taken then.
TEST(Reload, ASaveThatKeepsTheSizeAndTheTimeIsTakenOnceTheTimeIsOld) {
    TamrixLoad load;
    loadKeepingFile(load, withA(61));
    const std::uint32_t& rotary = *tamrixVariable<std::uint32_t>(load.module, "rotary_constant");
    WIN32_FILE_ATTRIBUTE_DATA written{};
    ASSERT_TRUE(GetFileAttributesExA("Tamrix.ini", GetFileExInfoStandard, &written));
    step();
    flyFor(1500);  // taken as start-up read it
    // Written and its time put back through one handle, in a moment no look is likely to fall in.
    const HANDLE file = CreateFileA("Tamrix.ini", GENERIC_WRITE | FILE_WRITE_ATTRIBUTES, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const std::string next = withA(62);
    DWORD done = 0;
    ASSERT_TRUE(WriteFile(file, next.data(), static_cast<DWORD>(next.size()), &done, nullptr));
    ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &written.ftLastWriteTime));
    CloseHandle(file);
    ASSERT_NO_FATAL_FAILURE(waitForLines(kReadAgain, 1));
    step();
    EXPECT_EQ(rotary, 62u);
}

// The player's guide shows a reload as a run of the stand-in host writes it:
// every line of this run's reload is a line of the guide (its time aside),
// and so is the info line that follows.
TEST(Reload, ThePlayersGuideShowsWhatARunSays) {
    std::ifstream guideFile(TAMRIX_PLAYERS_GUIDE);
    ASSERT_TRUE(guideFile) << TAMRIX_PLAYERS_GUIDE;
    std::stringstream guideText;
    guideText << guideFile.rdbuf();
    const auto trimmed = [](std::string line) { return line.erase(line.find_last_not_of(' ') + 1); };
    std::vector<std::string> guide;
    for (std::string line; std::getline(guideText, line);)
        guide.push_back(trimmed(line.rfind("reload: 2", 0) == 0 ? "reload: " + line.substr(28) : line));

    TamrixLoad load;
    const std::string settings = "[System]\nReload=1\n[Wind]\nVelocity=15\nAngle=60\n[Engine]\nType=3\n";
    loadKeepingFile(load, settings);
    EXPECT_EQ(enterSite(kAircraftSite, 0, 4), 0x0C000000u);
    step();
    flyFor(1500);
    save("[System]\nReload=1\nInfo=0\n[Wind]\nVelocity=15\nAngle=60\n[Engine]\nType=3\nTemperature=5\n");
    ASSERT_NO_FATAL_FAILURE(waitForLines(kReadAgain, 1));
    setPlayerAltitude(2000.0f);
    setPlayerEngineOutput(80.0f);
    step(2000.0f);
    std::size_t seen = 0;
    std::vector<std::string> said = reloadLinesSince(seen);
    // The info line's degree sign is the host's code page's; the guide's, UTF-8.
    std::string line = infoLine(load.module);
    if (const std::size_t degree = line.find('\xB0'); degree != std::string::npos) line.replace(degree, 1, "\u00B0");
    said.push_back(trimmed(line));
    for (const std::string& line : said)
        EXPECT_NE(std::find(guide.begin(), guide.end(), line), guide.end()) << "not in the player's guide: " << line;
    ASSERT_EQ(logLinesWith(kReadAgain).size(), 1u);
    std::printf("%s\n", logLinesWith(kReadAgain)[0].c_str());
    for (std::size_t i = 1; i < said.size(); ++i) std::printf("%s\n", said[i].c_str());
}

// ---- Reload 0 --------------------------------------------------------------

std::vector<std::uint8_t> imageAfterAFlight(const char* settings, std::uint32_t& threadsAfter) {
    TamrixLoad load;
    loadIntoStandInHost(load, settings, Placement::Preferred);
    beginFlight();
    for (int k = 0; k < 40; ++k) flightStep(k);
    enterSite(kInfoLineSite, 0, 0);
    threadsAfter = threadsOfThisProcess();
    const auto* start = reinterpret_cast<const std::uint8_t*>(std::uintptr_t{kStandInImageStart});
    return std::vector<std::uint8_t>(start, start + (kStandInImageEnd - kStandInImageStart));
}

// Reload absent or 0: the same bytes in the host after start-up and a
// flight, and no thread of the module's; Reload 1 starts none in start-up,
// and its watch at the first hook.
TEST(Reload, OffWritesTheSameBytesAndStartsNoThread) {
    const std::uint32_t threads = threadsOfThisProcess();
    std::uint32_t threadsAbsent = 0, threadsOff = 0;
    const std::vector<std::uint8_t> absent = imageAfterAFlight("[Wind]\nVelocity=12\n", threadsAbsent);
    const std::vector<std::uint8_t> off = imageAfterAFlight("[System]\nReload=0\n[Wind]\nVelocity=12\n", threadsOff);
    EXPECT_TRUE(absent == off);
    EXPECT_EQ(threadsAbsent, threads);
    EXPECT_EQ(threadsOff, threads);

    TamrixLoad load;
    loadKeepingFile(load, "[System]\nReload=1\n");
    EXPECT_EQ(threadsOfThisProcess(), threads);
    step();
    EXPECT_EQ(threadsOfThisProcess(), threads + 1);
}

}  // namespace
