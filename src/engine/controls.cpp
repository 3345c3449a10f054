#include "core/exports.h"

void TAMRIX_STDCALL changeThrottleEvent(HostAddr) {}
void TAMRIX_STDCALL engageMaxPower() {}
void TAMRIX_STDCALL increaseFuelMix() {}
void TAMRIX_STDCALL decreaseFuelMix() {}
std::uint32_t TAMRIX_STDCALL inPlayersAircraftCtor() { return 0x0C000000; }
