#include "framework/graphics/IControl.h"

#include <cmath>

#include "framework/graphics/IGraphics.h"
#include "framework/plugbase/IFxBase.h"

IControl::IControl(IFxBase* plugin, const IRect& rect, int paramIndex, IBlendSpec blend)
    : plugin_(plugin), rect_(rect), targetRect_(rect), paramIndex_(paramIndex), blend_(blend) {}

IControl::~IControl() = default;

void IControl::MousePressed(int, int, const MouseModifiers& mods) {
  if (mods.right) RequestValueEntry();
}

void IControl::MouseReleased(int, int, const MouseModifiers&) {}

void IControl::MouseDragged(int, int, double, double, const MouseModifiers&) {}

void IControl::MouseDoubleClicked(int, int, const MouseModifiers&) {
  const double def = DefaultValue();
  if (def >= 0.0) {
    SetValue(def);
    MarkDirty(InformPlugin::Yes);
  }
}

void IControl::MouseWheeled(int, int, const MouseModifiers&, int) {}

bool IControl::KeyPressed(int, int, int) { return false; }

void IControl::MouseHovered(int, int, const MouseModifiers&) {}

void IControl::MouseLeft() {}

void IControl::ApplyPluginValue(double normalized) {
  if (DefaultValue() < 0.0) {
    // The first value from the plug-in (AttachEditor's) is the parameter's
    // value when the editor was attached: it becomes what a double click
    // returns to.
    defaultValue_.store(normalized, std::memory_order_relaxed);
    SetValue(normalized);
    return;
  }
  // A NaN never equals anything, so it counts as a change.
  if (!(normalized == Value())) {
    SetValue(normalized);
    MarkDirty(InformPlugin::No);
    MarkRedrawPending();
  }
}

void IControl::ApplyUserValue(double normalized) {
  if (!(normalized == Value())) {
    SetValue(normalized);
    MarkDirty(InformPlugin::Yes);
    MarkRedrawPending();
  }
}

void IControl::AcceptEnteredText(const char*) {}

void IControl::SetHidden(bool hidden) {
  hidden_.store(hidden, std::memory_order_relaxed);
  MarkRedrawPending();
  MarkDirty(InformPlugin::No);
}

void IControl::SetGrayed(bool grayed) {
  grayed_.store(grayed, std::memory_order_relaxed);
  blend_.weight = grayed ? 0.25f : 1.0f;
  MarkDirty(InformPlugin::No);
}

bool IControl::ContainsPoint(int x, int y) const { return targetRect_.Contains(x, y); }

void IControl::MarkDirty(InformPlugin inform) {
  const double v = Value();
  // min(maximum, v) in the std::min sense: a NaN fails every comparison and
  // comes out as the maximum, so the value is always finite from here on.
  const double clamped = v < minValue_ ? minValue_ : (v < maxValue_ ? v : maxValue_);
  if (!(clamped == v)) SetValue(clamped);
  // Release: the editor's thread that sees the flag also sees the value.
  drawFlags_.fetch_or(kDirty, std::memory_order_release);
  if (inform == InformPlugin::Yes && plugin_ && paramIndex_ >= 0) {
    plugin_->SetParameterFromEditor(paramIndex_, Value());
  }
}

void IControl::MarkDrawn() {
  // dirty = redraw pending; redraw pending = false, as one step: a host
  // thread's fetch_or lands either before (and is carried over) or after
  // (and stays set).
  uint8_t flags = drawFlags_.load(std::memory_order_relaxed);
  uint8_t next;
  do {
    next = (flags & kRedrawPending) ? kDirty : 0;
  } while (!drawFlags_.compare_exchange_weak(flags, next, std::memory_order_acq_rel,
                                             std::memory_order_relaxed));
}

bool IControl::NeedsRedraw() const {
  return (drawFlags_.load(std::memory_order_acquire) & kDirty) != 0;
}

bool IControl::RedrawPending() const {
  return (drawFlags_.load(std::memory_order_acquire) & kRedrawPending) != 0;
}

void IControl::MarkRedrawPending() {
  drawFlags_.fetch_or(kRedrawPending, std::memory_order_release);
}

void IControl::ApplyPluginAuxValue(int auxPosition, double value) {
  if (auxPosition < 0 || auxPosition >= static_cast<int>(auxParams_.size())) return;
  AuxParam& aux = auxParams_[auxPosition];
  if (!(aux.value == value)) {
    aux.value = value;
    MarkDirty(InformPlugin::No);
    MarkRedrawPending();
  }
}

void IControl::SetValueBounds(double minValue, double maxValue) {
  minValue_ = minValue;
  maxValue_ = maxValue;
}

IParamRecord* IControl::Param() const {
  return (plugin_ && paramIndex_ >= 0) ? plugin_->GetParam(paramIndex_) : nullptr;
}

void IControl::RequestValueEntry() {
  if (paramIndex_ < 0 || valueEntryDisabled_) return;
  IParamRecord* param = Param();
  if (!param || !graphics_) return;
  IRect area = rect_;
  if (param->displayTexts.empty()) {
    // A 40 x 16 box on the control's middle, the middle taken in single
    // precision as the entry boxes have always been placed.
    const auto middle = [](std::int64_t a, std::int64_t b) {
      return static_cast<std::int64_t>(static_cast<float>(a + b) * 0.5f);
    };
    area = IRect{PIX_RectAt(middle(rect_.left, rect_.right) - 20,
                            middle(rect_.top, rect_.bottom) - 8, 40, 16)};
  }
  graphics_->OpenValueEntry(this, param, &area);
  MarkRedrawPending();
}
