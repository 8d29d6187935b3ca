#pragma once

// Whether the modules built for this platform open their editor in a host
// window, and therefore announce it (VST2 effFlagsHasEditor and its
// rectangle, a VST3 view from createView("editor")): the Win32 window on
// Windows, the X11 window on Linux. A platform without a window backend
// keeps the off-screen editor, which is never offered to a host.
constexpr bool kModulesAnnounceEditor = true;
