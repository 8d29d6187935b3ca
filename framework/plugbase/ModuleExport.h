#pragma once
// Marks a module entry point: C linkage, exported from the DLL on Windows and
// given default visibility elsewhere (every other symbol of a module is
// hidden; the Linux version scripts name the entries that may leave it).
#if defined(_WIN32)
#define TORVA_MODULE_EXPORT extern "C" __declspec(dllexport)
#else
#define TORVA_MODULE_EXPORT extern "C" __attribute__((visibility("default")))
#endif
