#pragma once
// The handle of the loaded module that carries this code: an HINSTANCE on
// Windows, the shared object's load address elsewhere, kept as void* so that
// portable code needs no system header. Both are found from an address
// inside the module (GetModuleHandleEx / dladdr), so nothing has to store
// them at load time; inside a test or tool program it is the program's own.
// The editor loads its image resources and registers its window class
// through it on Windows; on Linux the images are linked in as data and need
// no handle.

// Any thread; never blocks. Null only when the loader cannot say.
void* ModuleHandle();
