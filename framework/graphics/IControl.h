#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/graphics/IGraphicsTypes.h"

class IFxBase;
class IGraphics;
struct IParamRecord;

// Whether a value change made inside a control is passed on to the plug-in
// (and through it to the host).
enum class InformPlugin { No, Yes };

// One rectangular element of the editor: draws itself, takes the mouse events
// the editor routes to it and, when bound to a parameter, keeps a normalized
// value 0..1 in step with it.
//
// Threads: mouse operations, Paint and the drawing flags' consumers run on the
// editor's thread. ApplyPluginValue and ApplyPluginAuxValue also run on host
// threads (through IGraphics::SetControlFromPlugin, processing lock held)
// while the editor's thread may be drawing; the value, the default value and
// the dirty / redraw-pending pair are atomics, so every read is whole and a
// host's change is never lost by a concurrent MarkDrawn.
class IControl {
 public:
  // Any of the auxiliary entries, for controls showing more than one
  // parameter.
  struct AuxParam {
    double value = 0.0;
    int paramIndex = -1;
  };

  // Constructor thread. Both rectangles start as `rect`.
  IControl(IFxBase* plugin, const IRect& rect, int paramIndex, IBlendSpec blend);
  virtual ~IControl();

  IControl(const IControl&) = delete;
  IControl& operator=(const IControl&) = delete;

  // ---- Editor thread, routed by IGraphics ----
  // Right button down: RequestValueEntry; otherwise nothing.
  virtual void MousePressed(int x, int y, const MouseModifiers& mods);
  virtual void MouseReleased(int x, int y, const MouseModifiers& mods);
  // dx, dy: the distance moved in logical pixels, with fractions at screen
  // scales other than 1.
  virtual void MouseDragged(int x, int y, double dx, double dy, const MouseModifiers& mods);
  // Back to the default value when one is known.
  virtual void MouseDoubleClicked(int x, int y, const MouseModifiers& mods);
  virtual void MouseWheeled(int x, int y, const MouseModifiers& mods, int notches);
  // True when the key was taken.
  virtual bool KeyPressed(int x, int y, int key);
  virtual void MouseHovered(int x, int y, const MouseModifiers& mods);
  virtual void MouseLeft();
  // Draws into the editor's surface, clipped to its draw rectangle.
  virtual bool Paint(IGraphics& graphics) = 0;

  // ---- Values ----
  // Host thread (lock held) or constructor thread. The first value ever
  // received becomes the default and marks nothing; later ones that differ
  // mark the control for two redraws. The plug-in is not told.
  virtual void ApplyPluginValue(double normalized);
  // Editor thread: a value the user chose in a menu or typed; the plug-in is
  // told.
  virtual void ApplyUserValue(double normalized);
  // Editor thread: text typed for a control bound to no parameter.
  virtual void AcceptEnteredText(const char* text);
  // Editor thread.
  virtual void SetHidden(bool hidden);
  // Editor thread. A grayed control draws at weight 0.25 and takes no input
  // through hit search.
  virtual void SetGrayed(bool grayed);
  // Editor thread: inside the target rectangle.
  virtual bool ContainsPoint(int x, int y) const;
  // Clamps the value to min..max, marks the control dirty and, with
  // InformPlugin::Yes and a bound parameter, sets the parameter from it
  // (SetParameterFromEditor takes the processing lock). Editor thread, or a
  // host thread through the value setters.
  virtual void MarkDirty(InformPlugin inform);
  // Editor thread, after a paint: dirty takes over redraw-pending, which is
  // cleared, in one atomic step.
  virtual void MarkDrawn();
  // Any thread.
  virtual bool NeedsRedraw() const;
  // Host thread (lock held) or editor thread.
  virtual void ApplyPluginAuxValue(int auxPosition, double value);

  // Editor thread: offers a popup menu or a value-entry box for the bound
  // parameter, unless value entry is disabled (the state of every control of
  // this system) or the control is unbound.
  void RequestValueEntry();

  // ---- Accessors ----
  IFxBase* Plugin() const { return plugin_; }
  // The editor holding the control; set by AddControl / AttachBackdrop.
  IGraphics* Graphics() const { return graphics_; }
  void SetGraphics(IGraphics* graphics) { graphics_ = graphics; }
  const IRect& Rect() const { return rect_; }
  const IRect& TargetRect() const { return targetRect_; }
  void SetTargetRect(const IRect& r) { targetRect_ = r; }
  int ParamIndex() const { return paramIndex_; }
  // Null when unbound or the plug-in has no such parameter.
  IParamRecord* Param() const;
  double Value() const { return value_.load(std::memory_order_relaxed); }
  // Editor thread: sets the value without marking anything; callers follow
  // with MarkDirty.
  void SetValue(double v) { value_.store(v, std::memory_order_relaxed); }
  double DefaultValue() const { return defaultValue_.load(std::memory_order_relaxed); }
  double MinValue() const { return minValue_; }
  double MaxValue() const { return maxValue_; }
  void SetValueBounds(double minValue, double maxValue);
  bool IsHidden() const { return hidden_.load(std::memory_order_relaxed); }
  bool IsGrayed() const { return grayed_.load(std::memory_order_relaxed); }
  bool RedrawPending() const;
  const IBlendSpec& Blend() const { return blend_; }
  ITextStyle& TextStyle() { return textStyle_; }
  int ValueEntryLengthLimit() const { return valueEntryLimit_; }
  void SetValueEntryLengthLimit(int limit) { valueEntryLimit_ = limit; }
  bool ValueEntryDisabled() const { return valueEntryDisabled_; }
  void SetValueEntryDisabled(bool disabled) { valueEntryDisabled_ = disabled; }
  bool DoubleClickAsPress() const { return doubleClickAsPress_; }
  void SetDoubleClickAsPress(bool b) { doubleClickAsPress_ = b; }
  bool HoverWhenGrayed() const { return hoverWhenGrayed_; }
  void SetHoverWhenGrayed(bool b) { hoverWhenGrayed_ = b; }
  const std::string& Tooltip() const { return tooltip_; }
  void SetTooltip(const char* text) { tooltip_ = text ? text : ""; }
  std::vector<AuxParam>& AuxParams() { return auxParams_; }
  const std::vector<AuxParam>& AuxParams() const { return auxParams_; }

 protected:
  // Marks a change made by a value setter: drawn on this and the next paint.
  void MarkRedrawPending();

 private:
  // The dirty and redraw-pending pair, in one word so that MarkDrawn's
  // hand-over cannot lose a host thread's change made at the same time.
  enum : uint8_t { kDirty = 1, kRedrawPending = 2 };

  int valueEntryLimit_ = 32;
  ITextStyle textStyle_;
  IFxBase* plugin_;
  IGraphics* graphics_ = nullptr;
  IRect rect_;
  IRect targetRect_;
  int paramIndex_;
  std::vector<AuxParam> auxParams_;
  std::atomic<double> value_{0.0};
  std::atomic<double> defaultValue_{-1.0};
  double minValue_ = 0.0;
  double maxValue_ = 1.0;
  std::atomic<uint8_t> drawFlags_{kDirty};
  std::atomic<bool> hidden_{false};
  std::atomic<bool> grayed_{false};
  bool valueEntryDisabled_ = true;
  bool doubleClickAsPress_ = false;
  bool hoverWhenGrayed_ = false;
  IBlendSpec blend_;
  std::string tooltip_;
};
