// The module's exported functions, under their export names.
#pragma once

#include <cstdint>

#include "core/callconv.h"
#include "host/memory.h"

// Stand-ins for the Windows types in the signatures of the routed file
// functions; they match the Windows ones in size and passing.
using WinHandle = void*;
using WinDword = std::uint32_t;

extern "C" {

// Flight step hook: the host's motionContext and its stack frame (motionFrame).
void TAMRIX_STDCALL updateLinearMotion(HostAddr motionContext, HostAddr motionFrame);

// Engine controls.
void TAMRIX_STDCALL changeThrottleEvent(HostAddr inputEvent);
void TAMRIX_STDCALL engageMaxPower();
void TAMRIX_STDCALL increaseFuelMix();
void TAMRIX_STDCALL decreaseFuelMix();
std::uint32_t TAMRIX_STDCALL inPlayersAircraftCtor();

// Jam clearing: 1 when the jam clears now.
std::int32_t TAMRIX_STDCALL shouldUnjam(std::int32_t flag, float value);

// Info line: fills info_display; the argument is not read.
void TAMRIX_STDCALL displayInfo(HostAddr text);

// Replacements of the host's CreateFileA and FindFirstFileA imports.
WinHandle TAMRIX_STDCALL RoutedCreateFileA(const char* fileName, WinDword desiredAccess, WinDword shareMode,
                                           void* securityAttributes, WinDword creationDisposition,
                                           WinDword flagsAndAttributes, WinHandle templateFile);
WinHandle TAMRIX_STDCALL RoutedFindFirstFileA(const char* fileName, void* findData);

// Density of the flightState record in ECX, as float bits; writes its Mach number.
std::uint32_t TAMRIX_ECX_CALL computeAirDensity(HostAddr flightState);

std::int32_t TAMRIX_STDCALL getVersion();

}  // extern "C"
