// The host sets the x87 control word and MXCSR to suit itself; loading the
// DLL and calling into it leaves both as they were.
#include <cstdint>
#include <cstring>

#include "win32/stand_in_host.h"

namespace {

std::uint16_t x87ControlWord() {
    std::uint16_t cw;
    asm volatile("fnstcw %0" : "=m"(cw));
    return cw;
}
void setX87ControlWord(std::uint16_t cw) { asm volatile("fldcw %0" : : "m"(cw)); }
std::uint32_t mxcsr() {
    std::uint32_t value;
    asm volatile("stmxcsr %0" : "=m"(value));
    return value;
}
void setMxcsr(std::uint32_t value) { asm volatile("ldmxcsr %0" : : "m"(value)); }

TEST(DllFloatingPointState, LoadAndCallsLeaveTheHostsSettings) {
    prepareStandInHost();
    const std::uint16_t savedCw = x87ControlWord();
    const std::uint32_t savedMxcsr = mxcsr();
    // Single precision and round toward zero on the x87, flush-to-zero and
    // round-up in SSE: settings the module must not change.
    const std::uint16_t hostCw = 0x0C7F;
    const std::uint32_t hostMxcsr = 0xDF80;
    setX87ControlWord(hostCw);
    setMxcsr(hostMxcsr);

    HMODULE module = loadTamrix();
    const std::uint16_t cwAfterLoad = x87ControlWord();
    const std::uint32_t mxcsrAfterLoad = mxcsr() & ~0x3Fu;  // not the sticky exception flags
    if (module != nullptr) {
        *tamrixVariable<std::uint32_t>(module, "engine_type") = 4;
        tamrixFunction<std::uint32_t(__stdcall*)()>(module, "inPlayersAircraftCtor")();
        tamrixFunction<void(__stdcall*)()>(module, "engageMaxPower")();
        tamrixFunction<void(__stdcall*)()>(module, "decreaseFuelMix")();
    }
    const std::uint16_t cwAfterCalls = x87ControlWord();
    const std::uint32_t mxcsrAfterCalls = mxcsr() & ~0x3Fu;
    setX87ControlWord(savedCw);
    setMxcsr(savedMxcsr);

    ASSERT_NE(module, nullptr);
    EXPECT_EQ(cwAfterLoad, hostCw);
    EXPECT_EQ(mxcsrAfterLoad, hostMxcsr);
    EXPECT_EQ(cwAfterCalls, hostCw);
    EXPECT_EQ(mxcsrAfterCalls, hostMxcsr);
    FreeLibrary(module);
}

}  // namespace
