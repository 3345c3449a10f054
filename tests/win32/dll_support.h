// Loading the real Tamrix.dll into a test program and finding its exports.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

// Loads Tamrix.dll (running its start-up); FreeLibrary undoes the load.
HMODULE loadTamrix();

// The address of an export; fails the test when it is missing.
void* tamrixExport(HMODULE module, const char* name);

template <class T>
T* tamrixVariable(HMODULE module, const char* name) {
    return static_cast<T*>(tamrixExport(module, name));
}

template <class Fn>
Fn tamrixFunction(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(tamrixExport(module, name));
}
