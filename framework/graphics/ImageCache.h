#pragma once

class PIX_IBitmap;

// The process-wide image cache of this module: resource id -> bitmap, shared
// by every editor of every instance, append-only, freed only when the module
// is unloaded. Any thread; its own mutex is held only while the list is
// searched or appended, never while an image loads.

// The first entry's bitmap for `id`, or null.
PIX_IBitmap* FindCachedImage(int id);
// Appends (id, bitmap), taking ownership of the bitmap (a null one, a failed
// load, is not stored), and answers the first entry's bitmap for `id`: when
// two threads loaded the same image at once, both end up using the first.
PIX_IBitmap* AppendCachedImage(int id, PIX_IBitmap* bitmap);
