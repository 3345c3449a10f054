// A DLL that is not the module: install and run must refuse it.
extern "C" __declspec(dllexport) int otherPluginVersion() { return 1; }
