#include "core/exports.h"

void TAMRIX_STDCALL updateLinearMotion(HostAddr, HostAddr) {}
