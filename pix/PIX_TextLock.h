#pragma once

#include <mutex>

// Serializes text drawing in the process. Cached fonts are shared by every
// editor of the module (the process-wide font cache) and the glyph-rendering
// and scratch bitmaps are shared by every font, while hosts may run editors of
// different instances on different threads. Recursive: the graphics core
// holds it around SetForeground + RenderText, which take it again.
// Lock order: taken after a caller's own locks; never held while a font or
// image cache mutex is taken.
std::recursive_mutex& PIX_TextLock();
