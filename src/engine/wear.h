// Random engine wear, checked at most once per second of host clock.
#pragma once

void checkEngineWear();
