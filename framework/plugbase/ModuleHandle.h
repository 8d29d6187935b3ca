#pragma once
// The handle of the loaded module that carries this code: an HINSTANCE on
// Windows, kept as void* so that portable code needs no system header. The
// editor loads its image resources and registers its window class through it.
//
// Windows: stored by the library's attach notification (DllMain), before any
// entry point can run, so it is set whenever a host reaches the module.
// Linux: the load address of the shared object (dladdr on code of this
// module), found on first use; it names the module, though the editor's
// images are linked in as data there and need no handle. Inside a test or
// tool executable it is the executable's own.

// Any thread; never blocks.
void* ModuleHandle();
// Library loader thread, from the attach notification only.
void SetModuleHandle(void* handle);
