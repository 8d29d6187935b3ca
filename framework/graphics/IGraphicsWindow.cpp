// The editor's window geometry: the size it asks for (base scale x zoom), the
// size it is given and the scale and origin that fit it there, the resize
// grip, and input in window pixels. Editor thread unless noted.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "framework/graphics/EditorSettings.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/ImageCache.h"
#include "framework/plugbase/IFxBase.h"
#include "pix/PIX_FillRectangle.h"
#include "pix/PIX_SysBitmap.h"

namespace {
constexpr double kMinBaseScale = 1.0;
constexpr double kMaxBaseScale = 3.0;
// A window side beyond this is refused: its surface alone would take
// hundreds of megabytes.
constexpr int kMaxWindowSide = 8192;
// The grip's side in logical pixels, and its least in window pixels.
constexpr int kGripSide = 14;
constexpr int kMinGripSide = 10;

double Clamp(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }
bool Same(double a, double b) { return std::fabs(a - b) < 1e-9; }
}  // namespace

// ---- Scale and zoom ----

bool IGraphics::SetEditorScale(double scale) {
  if (!std::isfinite(scale)) return false;
  hostScaled_ = true;
  return ApplyScale(scale, zoom_);
}

bool IGraphics::FollowSystemScale(double scale) {
  if (hostScaled_ || !std::isfinite(scale) || !ApplyScale(scale, zoom_)) return false;
  if (plugin_) plugin_->UpdateEditorSize(EditorWindowWidth(), EditorWindowHeight());
  return true;
}

bool IGraphics::SetEditorZoom(double zoom) {
  if (!std::isfinite(zoom)) return false;
  return ApplyScale(baseScale_, zoom);
}

bool IGraphics::ApplyScale(double base, double zoom) {
  base = Clamp(base, kMinBaseScale, kMaxBaseScale);
  zoom = Clamp(zoom, kMinZoom, kMaxZoom);
  if (Same(base, baseScale_) && Same(zoom, zoom_)) return false;
  baseScale_ = base;
  zoom_ = zoom;
  windowWidth_ = EditorWindowWidth();
  windowHeight_ = EditorWindowHeight();
  FitToWindow();
  WindowSizeChanged();
  return true;
}

namespace {
double SizeFactor(double base, double zoom) {
  return Clamp(base * zoom, IGraphics::kMinDrawScale, IGraphics::kMaxDrawScale);
}
}  // namespace

int IGraphics::EditorWindowWidth() const {
  return PIX_SaturateInt(std::llround(width_ * SizeFactor(baseScale_, zoom_)));
}

int IGraphics::EditorWindowHeight() const {
  return PIX_SaturateInt(std::llround(height_ * SizeFactor(baseScale_, zoom_)));
}

// ---- The window's size ----

double IGraphics::FitScale(int width, int height) const {
  // The size asked for is drawn at exactly the factor asked for, even where
  // rounding made one side a fraction of a pixel short.
  if (width == EditorWindowWidth() && height == EditorWindowHeight()) {
    return SizeFactor(baseScale_, zoom_);
  }
  if (width_ <= 0 || height_ <= 0) return 1.0;
  const double s = std::min(double(width) / width_, double(height) / height_);
  return Clamp(s, kMinDrawScale, kMaxDrawScale);
}

void IGraphics::FitToWindow() {
  const double s = FitScale(windowWidth_, windowHeight_);
  scale_.store(s, std::memory_order_relaxed);
  originX_ = (windowWidth_ - ScaledLength(width_)) / 2;
  originY_ = (windowHeight_ - ScaledLength(height_)) / 2;
  // Scales 1 and 2 draw from the images themselves.
  const int lease = (s == 1.0 || s == 2.0) ? 0 : ScaleKey(s);
  if (lease != scaleLease_) {
    HoldScaledFrames(lease);
    ReleaseScaledFrames(scaleLease_);
    scaleLease_ = lease;
  }
  surface_.reset();
  PrepareDrawSurface();
  for (IControl* c : controls_) c->MarkDirty(InformPlugin::No);
}

bool IGraphics::SetWindowSize(int width, int height) {
  if (width <= 0 || height <= 0 || width > kMaxWindowSide || height > kMaxWindowSide) return false;
  if (width == windowWidth_ && height == windowHeight_) return false;
  windowWidth_ = width;
  windowHeight_ = height;
  FitToWindow();
  WindowSizeChanged();
  return true;
}

bool IGraphics::ResizeFromHost(int width, int height) {
  const bool askedFor = width == EditorWindowWidth() && height == EditorWindowHeight();
  const bool changed = SetWindowSize(width, height);
  if (askedFor || width != windowWidth_ || height != windowHeight_) return changed;
  // The user resized the host's window: the zoom that fits it is the one the
  // next editor opens at. The window keeps the host's size.
  const double zoom = Clamp(EditorScale() / baseScale_, kMinZoom, kMaxZoom);
  if (!Same(zoom, zoom_)) {
    zoom_ = zoom;
    SaveUserZoom();
  }
  return changed;
}

bool IGraphics::AdjustWindowSize(int* width, int* height) const {
  if (!width || !height || width_ <= 0 || height_ <= 0) return false;
  // The side the user moved is the one further from the present scale; the
  // other follows at the editor's aspect ratio.
  const double now = EditorScale();
  const double sw = double(*width) / width_, sh = double(*height) / height_;
  double s = std::fabs(sw - now) > std::fabs(sh - now) ? sw : sh;
  if (!std::isfinite(s)) s = now;
  s = Clamp(s, baseScale_ * kMinZoom, baseScale_ * kMaxZoom);
  s = Clamp(s, kMinDrawScale, kMaxDrawScale);
  *width = PIX_SaturateInt(std::llround(width_ * s));
  *height = PIX_SaturateInt(std::llround(height_ * s));
  return true;
}

// ---- Conversions ----

int IGraphics::ScaledLength(int logical) const {
  // Far coordinates scale past the int range; limited, they still clip right.
  return PIX_SaturateInt(std::llround(logical * EditorScale()));
}

IRect IGraphics::ToWindow(const IRect& r) const {
  if (r.Empty()) return r;
  const auto edge = [this](int v, int origin) {
    return PIX_SaturateInt(std::llround(v * EditorScale()) + origin);
  };
  return IRect{edge(r.left, originX_), edge(r.top, originY_), edge(r.right, originX_),
               edge(r.bottom, originY_)};
}

IRect IGraphics::ToLogical(const IRect& r) const {
  if (r.Empty()) return r;
  const double s = EditorScale();
  const auto down = [s](std::int64_t v) {
    return PIX_SaturateInt(std::int64_t(std::floor(v / s)));
  };
  const auto up = [s](std::int64_t v) { return PIX_SaturateInt(std::int64_t(std::ceil(v / s))); };
  return IRect{down(std::int64_t(r.left) - originX_), down(std::int64_t(r.top) - originY_),
               up(std::int64_t(r.right) - originX_), up(std::int64_t(r.bottom) - originY_)};
}

// ---- The grip ----

IRect IGraphics::GripRect() const {
  if (gripShown_ != GripShown::Yes) return IRect{};
  const int side = std::max(kMinGripSide, ScaledLength(kGripSide));
  return IRect{windowWidth_ - side, windowHeight_ - side, windowWidth_, windowHeight_};
}

void IGraphics::PaintGrip(const IRect& area) {
  const IRect grip = GripRect();
  if (!surface_ || grip.Empty() || !grip.Overlaps(area)) return;
  // Three ridges across the corner, each a light line over a dark one, as
  // thick as the scale makes a logical pixel.
  const int side = int(grip.Width());
  const int thick = std::max(1, int(std::lround(EditorScale())));
  const Pixel32 light = PIX_MakePixel(176, 176, 176, 255);
  const Pixel32 dark = PIX_MakePixel(24, 24, 24, 255);
  const IRect clip = grip.Intersect(area);
  for (int y = int(clip.top); y < int(clip.bottom); ++y) {
    for (int x = int(clip.left); x < int(clip.right); ++x) {
      // Distance from the corner along the diagonal, in ridge units.
      const int d = (grip.right - 1 - x) + (grip.bottom - 1 - y);
      if (d >= side - thick) continue;
      const int band = (d / thick) % 4;
      if (band == 1) PIX_FillRectangle(surface_.get(), x, y, 1, 1, light, 1.0f, BlitCopy);
      if (band == 2) PIX_FillRectangle(surface_.get(), x, y, 1, 1, dark, 1.0f, BlitCopy);
    }
  }
}

bool IGraphics::RedrawWindowArea(const IRect& area) {
  if (!surface_) return false;
  // An area wholly in the panel around the editor paints no control.
  const IRect logical = ToLogical(area);
  if (!controls_.empty() && logical.Overlaps(IRect{0, 0, width_, height_})) {
    PaintControls(logical);
  }
  PaintGrip(area);
  return PresentWindowArea(area);
}

bool IGraphics::PresentToWindow(const IRect& area) { return PresentWindowArea(ToWindow(area)); }

// ---- Input in window pixels ----

void IGraphics::WindowMouseDown(int x, int y, const MouseModifiers& mods) {
  grip_.active = false;
  if (mods.left && !mods.right && GripRect().Contains(x, y)) {
    ResetCapture();
    grip_.active = true;
    grip_.grabX = windowWidth_ - x;
    grip_.grabY = windowHeight_ - y;
    return;
  }
  RouteMouseDown(LogicalX(x), LogicalY(y), mods);
}

void IGraphics::WindowMouseDrag(int x, int y, const MouseModifiers& mods) {
  if (!grip_.active) {
    RouteMouseDrag(LogicalX(x), LogicalY(y), mods);
    return;
  }
  // The corner follows the pointer; the window's top-left corner stays.
  int width = x + grip_.grabX, height = y + grip_.grabY;
  if (!AdjustWindowSize(&width, &height)) return;
  if (width == EditorWindowWidth() && height == EditorWindowHeight()) return;
  if (!SetEditorZoomForSize(width)) return;
  if (plugin_) plugin_->UpdateEditorSize(EditorWindowWidth(), EditorWindowHeight());
}

void IGraphics::WindowMouseUp(int x, int y, const MouseModifiers& mods) {
  if (grip_.active) {
    grip_.active = false;
    SaveUserZoom();
    return;
  }
  RouteMouseUp(LogicalX(x), LogicalY(y), mods);
}

bool IGraphics::WindowDoubleClick(int x, int y, const MouseModifiers& mods) {
  if (GripRect().Contains(x, y)) return false;
  return RouteDoubleClick(LogicalX(x), LogicalY(y), mods);
}

void IGraphics::WindowMouseWheel(int x, int y, const MouseModifiers& mods, int notches) {
  RouteMouseWheel(LogicalX(x), LogicalY(y), mods, notches);
}

bool IGraphics::WindowMouseHover(int x, int y, const MouseModifiers& mods) {
  return RouteMouseHover(LogicalX(x), LogicalY(y), mods);
}

bool IGraphics::WindowKeyDown(int x, int y, int key) {
  return RouteKeyDown(static_cast<int>(std::floor(LogicalX(x))),
                      static_cast<int>(std::floor(LogicalY(y))), key);
}

bool IGraphics::SetEditorZoomForSize(int width) {
  // The zoom changes the size asked for only; the window follows when the
  // host agrees (the binding then sets the window's size).
  const double zoom = Clamp(double(width) / width_ / baseScale_, kMinZoom, kMaxZoom);
  if (Same(zoom, zoom_)) return false;
  zoom_ = zoom;
  return true;
}

// ---- The user's settings ----

void IGraphics::LoadUserZoom() {
  std::string folder;
  GetUserSettingsFolder(folder);
  if (folder.empty() || !plugin_) return;
  double zoom = 0.0;
  if (!ReadEditorZoom(EditorSettingsPath(folder, plugin_->EffectName()), &zoom)) return;
  zoom_ = Clamp(zoom, kMinZoom, kMaxZoom);
  windowWidth_ = EditorWindowWidth();
  windowHeight_ = EditorWindowHeight();
  FitToWindow();
}

void IGraphics::SaveUserZoom() {
  std::string folder;
  GetUserSettingsFolder(folder);
  if (folder.empty() || !plugin_) return;
  WriteEditorZoom(folder, plugin_->EffectName(), zoom_);
}
