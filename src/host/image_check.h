#pragma once

// True when the process's main module is a 32-bit image based at the host's
// base whose image spans every address that the module writes.
bool mainImageIsHost();
