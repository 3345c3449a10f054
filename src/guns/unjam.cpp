#include "core/exports.h"

// Jams never clear through the module yet.
std::int32_t TAMRIX_STDCALL shouldUnjam(std::int32_t, float) { return 0; }
