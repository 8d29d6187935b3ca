#include "framework/graphics/IGraphics.h"

#include "framework/graphics/IControl.h"
#include "framework/graphics/ImageCache.h"
#include "framework/graphics/ImageResource.h"
#include "framework/plugbase/IFxBase.h"
#include "framework/plugbase/Trace.h"
#include "pix/PIX_BitmapBand.h"
#include "pix/PIX_BlendBlit.h"
#include "pix/PIX_DeferredPngBitmap.h"
#include "pix/PIX_FillRectangle.h"
#include "pix/PIX_PngReader.h"
#include "pix/PIX_Resample.h"
#include "pix/PIX_SysBitmap.h"

#include <cmath>

namespace {
int BlitModeFor(int method) {
  switch (method) {
    case BlendOpaque: return BlitCopy;
    case BlendAdd: return BlitAdd | BlitUseAlpha;
    case BlendDodge: return BlitDodge | BlitUseAlpha;
    default: return BlitCopy | BlitUseAlpha;  // BlendNormal and anything unknown
  }
}
}  // namespace

IGraphics::IGraphics(IFxBase* plugin, int width, int height, int frameRate)
    : plugin_(plugin),
      width_(width),
      height_(height),
      frameRate_(frameRate),
      windowWidth_(width),
      windowHeight_(height) {}

IGraphics::~IGraphics() {
  keyCatcher_.reset();
  RemoveAllControls();
  surface_.reset();
  ReleaseScaledFrames(scaleLease_);
}

// ---- Backend defaults: the failure results ----

bool IGraphics::MeasureText(ITextStyle& style, const char* text, IRect& rect) {
  return DrawTextInRect(style, text, rect, TextPass::Measure);
}

void IGraphics::ResizeEditor(int width, int height) {
  width_ = width;
  height_ = height;
  windowWidth_ = EditorWindowWidth();
  windowHeight_ = EditorWindowHeight();
  ResetCapture();
  RemoveAllControls();
  FitToWindow();
  if (plugin_) plugin_->UpdateEditorSize(EditorWindowWidth(), EditorWindowHeight());
}

int IGraphics::ShowMessageDialog(const char*, const char*, int) { return 0; }

PopupMenu* IGraphics::ShowPopupMenu(PopupMenu&, const IRect&) { return nullptr; }

void IGraphics::CreateValueEntryBox(IControl*, const ITextStyle&, const IRect&, const char*,
                                    IParamRecord*) {}

void IGraphics::GetAppDataFolder(std::string& folder, bool) { folder.clear(); }

void IGraphics::AskForFile(std::string& fileName, FileAction, std::string&, const char*) {
  fileName.clear();
}

bool IGraphics::AskForColour(IColour&, const char*) { return false; }

bool IGraphics::OpenWebAddress(const char*, const char*, const char*, const char*) { return false; }

void* IGraphics::OpenEditorWindow(void*) { return nullptr; }

bool IGraphics::ReadClipboardText(std::string& text) {
  text.clear();
  return false;
}

PIX_IBitmap* IGraphics::LoadImageData(int id, const char* name) {
  // The name only has to say PNG; the resource is found by its number.
  if (!name || !PIX_IsPngResourceName(name)) return nullptr;
  ImageResourceData res;
  if (!FindImageResource(id & 0xFFFF, &res) || res.size < 8) return nullptr;
  return PIX_DeferredPngBitmap::FromPngData(res.data, res.size);
}

// ---- Values from the plug-in ----

void IGraphics::SetControlFromPlugin(int paramIndex, double value, ParamValueForm form) {
  TORVA_TRACE_OP("IGraphics::SetControlFromPlugin", "%d %f %d", paramIndex, value,
                 static_cast<int>(form));
  if (form == ParamValueForm::Plain) {
    const IParamRecord* param = plugin_ ? plugin_->GetParam(paramIndex) : nullptr;
    if (!param) return;
    value = param->NormalizedFromPlain(value);
  }
  for (IControl* c : controls_) {
    if (c->ParamIndex() == paramIndex) c->ApplyPluginValue(value);
    std::vector<IControl::AuxParam>& aux = c->AuxParams();
    for (size_t k = 0; k < aux.size(); ++k) {
      if (aux[k].paramIndex == paramIndex) {
        c->ApplyPluginAuxValue(static_cast<int>(k), value);
        break;
      }
    }
  }
}

void IGraphics::PrepareDrawSurface() {
  surface_ = std::make_unique<PIX_SysBitmap>(windowWidth_, windowHeight_);
  // The panel around the editor is painted once; the controls cover the rest.
  const IRect editor = ToWindow(IRect{0, 0, width_, height_});
  if (editor.left > 0 || editor.top > 0 || editor.right < windowWidth_ ||
      editor.bottom < windowHeight_) {
    PIX_FillRectangle(surface_.get(), 0, 0, windowWidth_, windowHeight_, panelColour_.Packed(),
                      1.0f, BlitCopy);
  }
}

// ---- Building ----

IBitmapView IGraphics::LoadBitmapResource(int id, const char* name, int frameCount) {
  PIX_IBitmap* bitmap = FindCachedImage(id);
  // Loaded outside the cache's lock; a load that raced ours is discarded
  // in favour of the first entry.
  if (!bitmap) bitmap = AppendCachedImage(id, LoadImageData(id, name));
  IBitmapView view;
  view.bitmap = bitmap;
  view.resourceId = id;
  if (bitmap) {
    // The larger set is optional; one that does not match twice the size is
    // not used.
    const int big = id + kDoubleSizeImageIdOffset;
    PIX_IBitmap* doubled = FindCachedImage(big);
    if (!doubled) doubled = AppendCachedImage(big, LoadImageData(big, name));
    if (doubled && doubled->Width() == 2 * bitmap->Width() &&
        doubled->Height() == 2 * bitmap->Height()) {
      view.doubled = doubled;
    }
  }
  view.width = bitmap ? bitmap->Width() : 0;
  view.height = bitmap ? bitmap->Height() : 0;
  view.frameCount = frameCount < 1 ? 1 : frameCount;
  view.framesSideBySide = false;
  return view;
}

void IGraphics::AttachBackdrop(IControl* backdrop) {
  backdrop->SetGraphics(this);
  controls_.insert(controls_.begin(), backdrop);
}

int IGraphics::AddControl(IControl* control) {
  control->SetGraphics(this);
  controls_.push_back(control);
  return static_cast<int>(controls_.size()) - 1;
}

void IGraphics::RemoveAllControls() {
  for (size_t i = controls_.size(); i-- > 0;) delete controls_[i];
  controls_.clear();
}

void IGraphics::SetKeyCatcher(IControl* control) {
  if (control) control->SetGraphics(this);
  keyCatcher_.reset(control);
}

IControl* IGraphics::GetControl(int index) const {
  return index >= 0 && index < NumControls() ? controls_[index] : nullptr;
}

int IGraphics::TimerPeriodMs() const {
  return frameRate_ > 0 ? static_cast<int>(1000.0 / frameRate_) : 0;
}

// ---- Drawing ----

namespace {
// The first pixel of frame `frame` of `image`, which is `view`'s image at k
// times its size, rows RowSpan() apart; null when it has no pixels.
// A stacked strip's frame is a band of rows, decoded alone where the image
// can; a side-by-side strip's is a band of columns of the whole image.
Pixel32* FrameRows(const PIX_IBitmap& image, const IBitmapView& view, int frame, int k) {
  if (!view.framesSideBySide) return image.FrameData(frame, view.Frames());
  Pixel32* pixels = image.IsBottomUp() ? nullptr : image.PixelData();
  return pixels ? pixels + std::ptrdiff_t(frame) * view.FrameWidth() * k : nullptr;
}
}  // namespace

bool IGraphics::DrawBitmapFrame(const IBitmapView& bitmap, const IRect& dest, int srcX, int srcY,
                                const IBlendSpec* blend) {
  const IRect r = dest.Intersect(drawRect_);
  if (r.Empty() || !bitmap.bitmap || !surface_) return true;
  const int method = blend ? blend->method : BlendNormal;
  const float weight = blend ? blend->weight : 1.0f;
  const int fw = bitmap.FrameWidth(), fh = bitmap.FrameHeight();
  // An image too small for its frame count is blitted whole, at scale 1 only.
  if (fw <= 0 || fh <= 0) {
    if (EditorScale() != 1.0) return true;
    // dest's corner shows the image's (srcX, srcY).
    const std::int64_t dx = std::int64_t(srcX) - dest.left - originX_;
    const std::int64_t dy = std::int64_t(srcY) - dest.top - originY_;
    BlitShifted(*bitmap.bitmap, ToWindow(r), dx, dy, weight, BlitModeFor(method));
    return true;
  }
  // The frame the source point falls in, and where that frame's corner lies.
  const int frames = bitmap.Frames();
  const int along = bitmap.framesSideBySide ? srcX : srcY;
  const int step = bitmap.framesSideBySide ? fw : fh;
  int frame = along >= 0 ? along / step : -1;
  if (frame < 0 || frame >= frames) frame = frame < 0 ? 0 : frames - 1;
  const int offset = frame * step;
  const double frameX = double(dest.left) - (srcX - (bitmap.framesSideBySide ? offset : 0));
  const double frameY = double(dest.top) - (srcY - (bitmap.framesSideBySide ? 0 : offset));
  const int mode = BlitModeFor(method);
  PIX_BitmapBand band(nullptr, 0, 0, 0);
  int partX = 0, partY = 0;
  const PIX_IBitmap* source =
      FrameAtScale(bitmap, frame, frameX, frameY, mode, &band, &partX, &partY);
  if (!source) return true;
  // In screen pixels: the visible part, and the corner of what is blitted.
  const std::int64_t cornerX = std::llround(frameX * EditorScale()) + partX + originX_;
  const std::int64_t cornerY = std::llround(frameY * EditorScale()) + partY + originY_;
  BlitShifted(*source, ToWindow(r), -cornerX, -cornerY, weight, mode);
  return true;
}

void IGraphics::BlitShifted(const PIX_IBitmap& source, const PIX_Rect& area, std::int64_t dx,
                            std::int64_t dy, float weight, int mode) {
  // Only the part whose source pixels exist: the source rectangle then fits
  // an int, however far apart the two corners lie.
  const PIX_Rect shown = PIX_ClipMoved(area, dx, dy, PIX_BoundsOf(source));
  if (shown.HasNoArea()) return;
  const PIX_Rect src = PIX_OffsetRect(shown, dx, dy);
  PIX_BlendBlit(surface_.get(), &source, shown.left, shown.top, &src, weight, mode);
}

const PIX_IBitmap* IGraphics::FrameAtScale(const IBitmapView& view, int frame, double x, double y,
                                           int mode, PIX_BitmapBand* band, int* partX, int* partY) {
  const double scale = EditorScale();
  const int fw = view.FrameWidth(), fh = view.FrameHeight();
  // The matching set, pixel for pixel.
  if (scale == 1.0 || (scale == 2.0 && view.doubled)) {
    const PIX_IBitmap* image = scale == 1.0 ? view.bitmap : view.doubled;
    const int k = scale == 1.0 ? 1 : 2;
    // An alpha copy leaves the destination under a transparent pixel as it
    // is: only the frame's part that is not transparent black need be there.
    if (mode == (BlitCopy | BlitUseAlpha) && !view.framesSideBySide) {
      PIX_FramePart part;
      if (!image->FramePart(frame, view.Frames(), &part) || part.box.right <= part.box.left) {
        return nullptr;
      }
      band->Reset(part.first, part.box.right - part.box.left, part.box.bottom - part.box.top,
                  part.span);
      *partX = part.box.left;
      *partY = part.box.top;
      return band;
    }
    Pixel32* rows = FrameRows(*image, view, frame, k);
    if (!rows) return nullptr;
    band->Reset(rows, fw * k, fh * k, image->RowSpan());
    return band;
  }
  // Resampled once from the larger set: keyed by where the frame falls
  // against the screen's pixel grid, which the resampling takes into account.
  const double cx = x * scale, cy = y * scale;
  const double phaseX = std::lround(cx) - cx, phaseY = std::lround(cy) - cy;
  const ScaledFrameKey key{view.resourceId, ScaleKey(scale), frame,
                           static_cast<int>(std::lround(phaseX * 1000.0)),
                           static_cast<int>(std::lround(phaseY * 1000.0))};
  if (view.resourceId >= 0) {
    if (PIX_IBitmap* cached = FindScaledFrame(key)) return cached;
  }
  const PIX_IBitmap* large = view.doubled ? view.doubled : view.bitmap;
  const int k = view.doubled ? 2 : 1;
  Pixel32* rows = FrameRows(*large, view, frame, k);
  if (!rows) return nullptr;
  const PIX_BitmapBand source(rows, fw * k, fh * k, large->RowSpan());
  auto scaled = std::make_unique<PIX_MemBitmap>();
  const int width = static_cast<int>(std::lround(cx + fw * scale) - std::lround(cx));
  const int height = static_cast<int>(std::lround(cy + fh * scale) - std::lround(cy));
  if (!PIX_Resample(source, scaled.get(), width, height, scale / k, phaseX, phaseY)) {
    return nullptr;
  }
  if (view.resourceId < 0) return nullptr;  // nowhere to keep it
  return AppendScaledFrame(key, scaled.release());
}

bool IGraphics::CollectDirtyRect(IRect& area) {
  IRect acc;
  bool any = false;
  for (IControl* c : controls_) {
    if (!c->NeedsRedraw()) continue;
    acc = acc.Union(c->Rect());
    any = true;
  }
  area = acc;
  return any;
}

void IGraphics::PaintControl(IControl& control) { control.Paint(*this); }

bool IGraphics::RedrawRect(const IRect& area) {
  if (controls_.empty()) return true;
  PaintControls(area);
  PaintGrip(ToWindow(area));
  return PresentToWindow(area);
}

void IGraphics::PaintControls(const IRect& area) {
  if (redrawMode_ == RedrawMode::Strict) {
    drawRect_ = area;
    for (IControl* c : controls_) {
      if (!c->IsHidden() && area.Overlaps(c->Rect())) PaintControl(*c);
    }
    for (IControl* c : controls_) c->MarkDrawn();
  } else if (controls_[0]->NeedsRedraw()) {
    drawRect_ = controls_[0]->Rect();
    for (size_t j = 0; j < controls_.size(); ++j) {
      if (j == 0 || !controls_[j]->IsHidden()) PaintControl(*controls_[j]);
      controls_[j]->MarkDrawn();
    }
  } else {
    for (size_t i = 1; i < controls_.size(); ++i) {
      if (!controls_[i]->NeedsRedraw()) continue;
      drawRect_ = controls_[i]->Rect();
      for (size_t j = 0; j < controls_.size(); ++j) {
        IControl* c = controls_[j];
        if (c->IsHidden()) continue;
        if (j == i || c->Rect().Overlaps(drawRect_)) PaintControl(*c);
      }
      controls_[i]->MarkDrawn();
    }
  }
}

bool IGraphics::RedrawDirtyArea(IRect* drawn) {
  IRect area;
  const bool any = CollectDirtyRect(area);
  if (drawn) *drawn = area;
  if (!any) return false;
  RedrawRect(area);
  return true;
}
