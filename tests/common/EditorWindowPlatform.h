#pragma once

// Whether the modules built for this platform can open their editor in a
// host window, and therefore announce it (VST2 effFlagsHasEditor and its
// rectangle, a VST3 view from createView("editor")). Linux: the X11 window.
// Windows: not until the modules link the Windows window backend; they keep
// the off-screen editor, which is never offered to a host.
#if defined(_WIN32)
constexpr bool kModulesAnnounceEditor = false;
#else
constexpr bool kModulesAnnounceEditor = true;
#endif
