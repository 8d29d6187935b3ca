#pragma once
#include <cstdint>
#include <string>

#include "framework/plugbase/IEditorLink.h"

// Stands in for an editor that can (or, with windowed false, cannot) open a
// window in the host's: 702 x 436, and a log of what the binding asked of it
// ("open(<parent as a number>)", "close"). Opening answers the parent as the
// window, or null when told to fail.
class LoggingWindowEditor : public IEditorLink {
 public:
  LoggingWindowEditor(std::string* log, bool windowed, bool opens = true)
      : log_(log), windowed_(windowed), opens_(opens) {}
  void SetControlFromPlugin(int, double, ParamValueForm) override {}
  void PrepareDrawSurface() override {}
  int EditorWidth() const override { return 702; }
  int EditorHeight() const override { return 436; }
  bool HasWindowBackend() const override { return windowed_; }
  void* OpenEditorWindow(void* parent) override {
    *log_ += "open(" + std::to_string(reinterpret_cast<uintptr_t>(parent)) + ")";
    return opens_ ? parent : nullptr;
  }
  void CloseEditorWindow() override { *log_ += "close"; }

 private:
  std::string* log_;
  bool windowed_;
  bool opens_;
};
