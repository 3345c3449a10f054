// The DLL's check of the processor before start-up (platform/windows_sse2.cpp).
#pragma once

// Whether the processor has SSE2 (and the test switch does not say
// otherwise).
bool platformProcessorFits();

// Tamrix.log for a processor without SSE2: the report's first line and why
// nothing is patched (nothing with [System] Log=0).
void platformReportNoSse2();
