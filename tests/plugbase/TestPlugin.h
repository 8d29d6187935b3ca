/*
 * TestPlugin runs the offline binding with a probe identity and records three hooks for tests to
 * inspect: ParamChanged indexes, host notifications with their normalized value, and a count of
 * preset changes.
 */
#pragma once
#include <string>
#include <vector>

#include "framework/offline/IFxOffline.h"
#include "tests/common/ProbeIdentity.h"
#include "tests/common/RecordingEditorLink.h"

// A plug-in over the host-less binding that records the hooks the core calls.
class TestPlugin : public IFxOffline {
 public:
  TestPlugin(const char* config = "1-1 2-2", int params = 3, int presets = 2)
      : IFxOffline(nullptr, kProbeIdentity, ProbeShape(config, params, presets)) {}

  // Runs the base handler before recording, so the base behaviour stays in place.
  void ParamChanged(int index) override {
    IFxBase::ParamChanged(index);
    changed.push_back(index);
  }
  // Only recorded: the host is not informed.
  void InformHostOfParameterChange(int index, double normalized) override {
    informed.push_back({index, normalized});
  }
  void OnPresetChanged() override { ++presetChanges; }

  std::vector<int> changed;
  std::vector<std::pair<int, double>> informed;
  int presetChanges = 0;
};
