// Whether the processor has SSE2, which the module's arithmetic (and the
// tool's, built from the same sources) is compiled for: a Pentium III or an
// Athlon XP has none, and faults at the first SSE2 instruction. The check
// runs before any of that code, so it is compiled without SSE2 itself (and
// kept out of line, so that it is never merged into a caller that has it):
// CPUID leaf 1, EDX bit 26, where the processor has CPUID at all.
#pragma once

#include <cpuid.h>

#define TAMRIX_WITHOUT_SSE2 __attribute__((target("no-sse2,no-sse,fpmath=387"), noinline))

TAMRIX_WITHOUT_SSE2 inline bool processorHasSse2() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return false;
    return (edx & bit_SSE2) != 0;
}
