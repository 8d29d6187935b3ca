// Mouse and key routing: which control an event goes to, and the parameter
// edit gestures that result. Editor thread only.
#include <cmath>

#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"
#include "framework/plugbase/IFxBase.h"

int IGraphics::HitSearch(int x, int y) const {
  // Last to first: a later control lies on top and takes the event.
  for (int i = NumControls() - 1; i >= 0; --i) {
    const IControl* c = controls_[i];
    // Hidden and grayed controls are passed over, so the control beneath them takes the event; the
    // backdrop at index 0 is found only when nothing above it contains the point.
    if (!c->IsHidden() && !c->IsGrayed() && c->ContainsPoint(x, y)) return i;
  }
  return -1;
}

void IGraphics::ResetCapture() {
  // Clears the capture and the drag anchor together, so no drag can carry on from an earlier
  // gesture.
  lastMouseX_ = -1;
  lastMouseY_ = -1;
  captureIndex_ = -1;
}

namespace {
// A logical coordinate for a control: the pixel it falls in.
int Pixel(double v) {
  // NaN fails both tests and, not being above 0, maps to -1000000000; infinities map to the
  // matching bound. This keeps the integer conversion in range.
  if (!(v > -1e9 && v < 1e9)) return v > 0 ? 1000000000 : -1000000000;
  // Rounds down rather than toward zero: -0.5 lands in pixel -1, not 0.
  return static_cast<int>(std::floor(v));
}
}  // namespace

void IGraphics::RouteMouseDown(double fx, double fy, const MouseModifiers& mods) {
  const int x = Pixel(fx), y = Pixel(fy);
  ResetCapture();
  const int i = HitSearch(x, y);
  if (i < 0) return;
  IControl* c = controls_[i];
  captureIndex_ = i;
  lastMouseX_ = fx;
  lastMouseY_ = fy;
  const int param = c->ParamIndex();
  if (plugin_ && plugin_->GetPluginFormat() == PluginFormat::VST3 && mods.right && param >= 0) {
    // A VST3 host offers its own menu for a parameter under a right click.
    ResetCapture();
    plugin_->ShowHostContextMenu(param, x, y);
    return;
  }
  // The edit is begun before the press so any value the press sets falls inside the gesture;
  // RouteMouseUp ends it.
  if (plugin_ && param >= 0) plugin_->BeginParameterEdit(param);
  c->MousePressed(x, y, mods);
}

void IGraphics::RouteMouseUp(double fx, double fy, const MouseModifiers& mods) {
  const int x = Pixel(fx), y = Pixel(fy);
  // The captured control gets the release even when the pointer has left it; without a capture,
  // whatever lies under the point gets it.
  int i = captureIndex_;
  if (i < 0) i = HitSearch(x, y);
  ResetCapture();
  if (i < 0) return;
  IControl* c = controls_[i];
  c->MouseReleased(x, y, mods);
  if (plugin_ && c->ParamIndex() >= 0) plugin_->EndParameterEdit(c->ParamIndex());
}

void IGraphics::RouteMouseDrag(double fx, double fy, const MouseModifiers& mods) {
  IControl* c = GetControl(captureIndex_);
  if (!c || !std::isfinite(fx) || !std::isfinite(fy)) return;
  // Deltas stay fractional: at scale 1.5 a one-screen-pixel move gives 0.667 logical pixels, and
  // summing exact deltas keeps the gearing.
  const double dx = fx - lastMouseX_;
  const double dy = fy - lastMouseY_;
  // Events that did not move are dropped, so controls see only real motion.
  if (dx == 0 && dy == 0) return;
  lastMouseX_ = fx;
  lastMouseY_ = fy;
  c->MouseDragged(Pixel(fx), Pixel(fy), dx, dy, mods);
}

bool IGraphics::RouteDoubleClick(double fx, double fy, const MouseModifiers& mods) {
  const int x = Pixel(fx), y = Pixel(fy);
  ResetCapture();
  const int i = HitSearch(x, y);
  if (i < 0) return false;
  IControl* c = controls_[i];
  // Such a control is captured as for a press, and true makes the backend capture the mouse for
  // the drag.
  if (c->DoubleClickAsPress()) {
    captureIndex_ = i;
    lastMouseX_ = fx;
    lastMouseY_ = fy;
    c->MousePressed(x, y, mods);
    return true;
  }
  c->MouseDoubleClicked(x, y, mods);
  return false;
}

void IGraphics::RouteMouseWheel(double fx, double fy, const MouseModifiers& mods, int notches) {
  const int x = Pixel(fx), y = Pixel(fy);
  // During a drag the wheel goes to the captured control.
  IControl* c = GetControl(captureIndex_);
  if (!c) c = GetControl(HitSearch(x, y));
  if (c) c->MouseWheeled(x, y, mods, notches);
}

bool IGraphics::RouteMouseHover(double fx, double fy, const MouseModifiers& mods) {
  const int x = Pixel(fx), y = Pixel(fy);
  if (!handleHover_) return false;
  int i = captureIndex_;
  if (i < 0) {
    // Like HitSearch, except grayed controls that ask for hover still get it; a miss returns true
    // and leaves hoverIndex_ unchanged.
    for (int k = NumControls() - 1; k >= 0; --k) {
      const IControl* c = controls_[k];
      if (!c->IsHidden() && (!c->IsGrayed() || c->HoverWhenGrayed()) && c->ContainsPoint(x, y)) {
        i = k;
        break;
      }
    }
    if (i < 0) return true;
  }
  lastMouseX_ = fx;
  lastMouseY_ = fy;
  controls_[i]->MouseHovered(x, y, mods);
  // The old control is told it was left only after the new one has its hover, and only when they
  // differ.
  if (IControl* previous = GetControl(hoverIndex_); previous && hoverIndex_ != i) {
    previous->MouseLeft();
  }
  hoverIndex_ = i;
  return true;
}

void IGraphics::RouteMouseLeave() {
  for (IControl* c : controls_) c->MouseLeft();
  hoverIndex_ = -1;
}

bool IGraphics::RouteKeyDown(int x, int y, int key) {
  int i = captureIndex_;
  if (i < 0) i = HitSearch(x, y);
  // The backdrop never takes keys: they go to the key catcher or the host.
  IControl* receiver = i > 0 ? controls_[i] : keyCatcher_.get();
  return receiver ? receiver->KeyPressed(x, y, key) : false;
}
