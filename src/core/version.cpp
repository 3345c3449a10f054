/*
 * Reports the module's version to callers as one fixed integer.
 */
#include "core/exports.h"

std::int32_t TAMRIX_STDCALL getVersion() { return 1163; }
