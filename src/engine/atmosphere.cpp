#include "core/exports.h"

std::uint32_t TAMRIX_ECX_CALL computeAirDensity(HostAddr) { return 0; }
