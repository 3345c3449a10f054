#include "core/exports.h"
#include "core/state.h"

// The info line is not built yet: the buffer keeps its last text.
void TAMRIX_STDCALL displayInfo(HostAddr) {}
