#pragma once
#include <vector>

#include "framework/plugbase/IEditorLink.h"

// What the plug-in core pushed into its editor, in order.
struct EditorPush {
  int index;
  double value;
  ParamValueForm form;
  bool operator==(const EditorPush& o) const {
    return index == o.index && value == o.value && form == o.form;
  }
};

// An editor link without an editor behind it: records the values the core
// pushes and counts surface preparations. The vectors stay the test's; the
// plug-in owns the link once attached.
class RecordingEditorLink : public IEditorLink {
 public:
  explicit RecordingEditorLink(std::vector<EditorPush>* pushes, int* prepared = nullptr)
      : pushes_(pushes), prepared_(prepared) {}
  void SetControlFromPlugin(int index, double value, ParamValueForm form) override {
    pushes_->push_back({index, value, form});
  }
  void PrepareDrawSurface() override {
    if (prepared_) ++*prepared_;
  }
  int EditorWidth() const override { return 0; }
  int EditorHeight() const override { return 0; }
  bool HasWindowBackend() const override { return false; }
  void* OpenEditorWindow(void*) override { return nullptr; }
  void CloseEditorWindow() override {}

 private:
  std::vector<EditorPush>* pushes_;
  int* prepared_;
};
