// Calling conventions of the module's entry points. The host's stubs push the
// arguments and call by address, so every export is stdcall (the callee pops);
// computeAirDensity takes its record in ECX and pops nothing, which is the
// fastcall contract for a single argument. The native build has one
// convention, so there the markers are empty.
#pragma once

#if defined(_WIN32) && defined(__i386__)
#define TAMRIX_STDCALL __attribute__((stdcall))
#define TAMRIX_ECX_CALL __attribute__((fastcall))
#else
#define TAMRIX_STDCALL
#define TAMRIX_ECX_CALL
#endif
