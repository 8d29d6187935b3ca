#pragma once

#include <cstddef>

// Makes the pages of a freshly allocated pixel buffer present in one call,
// where the system offers that: a decoded image is written in full at once,
// and taking its pages one fault at a time costs the first paint more than
// the whole request. (A drawing surface is left alone: it is made with every
// instance, and most editors are never opened.) Only whole pages inside the
// block are touched, and their contents stay as they are. Failure is
// harmless: the pages then arrive as they are first written. Any thread.
void PIX_PrefaultPixels(void* block, std::size_t bytes);
