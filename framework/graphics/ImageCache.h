#pragma once

class PIX_IBitmap;

// The process-wide image cache of this module: resource id -> bitmap, shared
// by every editor of every instance, append-only, freed only when the module
// is unloaded. Any thread; its own mutex is held only while the list is
// searched or appended, never while an image loads.

// Every editor holds the cache while it lives (a member of IGraphics). When
// the module is unloaded, or the process exits, the cache is freed with it
// only if no hold is left: an editor still alive then (an instance a host
// leaked, or a window thread drawing while the process exits) keeps it.
// Constructed and destroyed on whichever thread builds or destroys an editor.
class ImageCacheHold {
 public:
  ImageCacheHold();
  ~ImageCacheHold();
  ImageCacheHold(const ImageCacheHold&) = delete;
  ImageCacheHold& operator=(const ImageCacheHold&) = delete;
};

// The first entry's bitmap for `id`, or null.
PIX_IBitmap* FindCachedImage(int id);
// Appends (id, bitmap), taking ownership of the bitmap (a null one, a failed
// load, is not stored), and answers the first entry's bitmap for `id`: when
// two threads loaded the same image at once, both end up using the first.
PIX_IBitmap* AppendCachedImage(int id, PIX_IBitmap* bitmap);

// Frames resampled for a scale other than 1 and 2, made once and kept while
// some editor draws at that scale: image id, scale (ScaleKey) and frame, and
// where the frame sits against the screen's pixel grid (thousandths of a
// pixel).
struct ScaledFrameKey {
  int id;
  int scale;
  int frame;
  int phaseX;
  int phaseY;
};
PIX_IBitmap* FindScaledFrame(const ScaledFrameKey& key);
// The key of a drawing scale: millionths.
int ScaleKey(double scale);
// An editor drawing at scale key `scale` holds its frames: they stay until
// the last holder lets go, then they are freed (a window resized through many
// scales keeps only those in use). Key 0 holds nothing. The editor's thread;
// a frame found for a held scale stays valid while it holds it.
void HoldScaledFrames(int scale);
void ReleaseScaledFrames(int scale);
// As AppendCachedImage.
PIX_IBitmap* AppendScaledFrame(const ScaledFrameKey& key, PIX_IBitmap* bitmap);

// The decoded pixels every cached image and frame holds now, in bytes.
long long CachedImageBytes();
