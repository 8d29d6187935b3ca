#pragma once
// One binding's way for a host to change a parameter, run against a small
// effect of that binding that counts ParamChanged and carries a real editor
// with one control bound to each parameter. Each binding's entries live in
// a source of their own: the bindings' headers cannot meet in one source.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphicsOffscreen.h"
#include "framework/plugbase/IFxBase.h"
#include "tests/common/ProbeIdentity.h"

namespace hostentry {

constexpr int kNumParams = 2;
// Parameter 0: continuous 0..10 in steps of 0.1. Parameter 1: whole values
// 0..4, which snaps what a host sends.
constexpr int kKnob = 0;
constexpr int kSteps = 1;

// A control that only keeps its value.
class ValueControl : public IControl {
 public:
  ValueControl(IFxBase* plugin, int param) : IControl(plugin, IRect{0, 0, 10, 10}, param, {}) {}
  bool Paint(IGraphics&) override { return true; }
};

// The effect over binding B (constructed with B's host argument).
template <class B>
class CountingEffect : public B {
 public:
  explicit CountingEffect(typename B::HostArgument host)
      : B(host, kProbeIdentity, ProbeShape("1-1 2-2", kNumParams, 1)) {
    this->GetParam(kKnob)->SetUpNumeric("Knob", 5.0, 0.0, 10.0, 0.1, "", "", 1.0);
    this->GetParam(kSteps)->SetUpInteger("Steps", 1.0, 0.0, 4.0, "", "");
    auto* editor = new IGraphicsOffscreen(this, 20, 10, 25);
    for (int i = 0; i < kNumParams; ++i) editor->AddControl(new ValueControl(this, i));
    this->AttachEditor(editor);
    this->FillDefaultPresets("-", 1);
  }
  void ParamChanged(int index) override {
    B::ParamChanged(index);
    if (index >= 0 && index < kNumParams) {
      ++changes[index];
      cached[index] = this->GetParam(index)->value;
    }
  }
  std::array<int, kNumParams> changes{};
  // What the effect's processing would use, as an effect caches it in
  // ParamChanged: it starts at values no parameter default holds, so only
  // ParamChanged can make it agree with the parameters.
  std::array<double, kNumParams> cached{-1.0, -1.0};
};

// What the table test sees of an instance, whatever its binding.
class EntryInstance {
 public:
  virtual ~EntryInstance() = default;
  virtual IFxBase& Core() = 0;
  virtual int Changes(int index) const = 0;
  // Sends `value` for `index` through this entry, in its form; false when
  // the entry told the host the value was refused (entries without an
  // answer say true).
  virtual bool Send(int index, double value) = 0;
  // The editor control bound to `index`.
  IControl* Control(int index) {
    return static_cast<IGraphics*>(Core().GetEditor())->GetControl(index);
  }
};

// Whether a plain entry stores a whole-value parameter's value as sent or
// snaps it to the step, as a format whose ports are declared whole does.
enum class PlainSteps { AsSent, Snapped };

struct HostEntry {
  const char* name;
  // The form the entry carries, plain or normalized.
  ParamValueForm form;
  // Whether the entry can tell the host that a value was refused.
  bool answers;
  // Whether a NaN can travel through the entry at all (text entry: only
  // where the C library reads "nan" as one; the Windows one reads 0).
  bool carriesNaN;
  std::function<std::unique_ptr<EntryInstance>()> create;
  PlainSteps plainSteps = PlainSteps::AsSent;
};

// An instance of a table over its binding's Holder (which creates the
// effect and ends it as a host does, and whose Fx() is the effect).
template <class Table, class Holder>
class HeldInstance : public Table {
 public:
  IFxBase& Core() override { return holder_.Fx(); }
  int Changes(int index) const override { return holder_.Fx().changes[index]; }

 protected:
  mutable Holder holder_;
};

// A row's factory: each call builds a new T from `args`.
template <class T, class... Args>
auto Create(Args... args) {
  return [args...] { return std::make_unique<T>(args...); };
}

// One instance a host starts and stops through its binding's calls.
class LifeInstance {
 public:
  virtual ~LifeInstance() = default;
  virtual IFxBase& Core() = 0;
  virtual int Changes(int index) const = 0;
  virtual double Cached(int index) const = 0;
  // The format's start and stop of processing (activate, resume, Prepare
  // ...); false when the binding answered with failure (calls without an
  // answer say true).
  virtual bool Start() = 0;
  virtual bool Stop() = 0;
};

// What a start while started does in a format.
enum class SecondStart { Refused, Restarts };

struct LifeCycle {
  const char* name;
  // Whether the format's calls can tell the host they were refused.
  bool answers;
  SecondStart secondStart;
  std::function<std::unique_ptr<LifeInstance>()> create;
};

// One instance whose state a host saves and restores through one of its
// binding's state calls.
class StateInstance {
 public:
  virtual ~StateInstance() = default;
  virtual IFxBase& Core() = 0;
  virtual int Changes(int index) const = 0;
  virtual void ClearChanges() = 0;
  // The bytes the host stores.
  virtual std::vector<uint8_t> Save() = 0;
  // Hands `bytes` back; false when the binding answered with failure.
  virtual bool Load(const std::vector<uint8_t>& bytes) = 0;
  // The host bypass where the format stores one (else false).
  virtual bool HostBypass() = 0;
};

struct StateFormat {
  const char* name;
  // Where the parameter values start in the stored bytes (one double per
  // parameter, in index order).
  int valuesAt;
  // Whether a 32-bit host-bypass flag follows the values.
  BypassField bypass;
  std::function<std::unique_ptr<StateInstance>()> create;
};

// One binding's rows in each table: its parameter entries, its start and
// stop, and every stored state it keeps.
struct BindingRows {
  std::vector<HostEntry> entries;
  std::vector<LifeCycle> lifeCycles;
  std::vector<StateFormat> stateFormats;
};

// Each binding's rows, from a source of its own (LV2's are empty where it
// is not built).
BindingRows Vst2Rows();
BindingRows Vst3Rows();
BindingRows ClapRows();
BindingRows Lv2Rows();
BindingRows OfflineRows();

// One table's rows of every binding, in one list.
template <class Row>
std::vector<Row> EveryBinding(std::vector<Row> BindingRows::*table) {
  std::vector<Row> all;
  for (BindingRows (*rows)() : {&Vst2Rows, &Vst3Rows, &ClapRows, &Lv2Rows, &OfflineRows}) {
    BindingRows binding = rows();
    for (Row& row : binding.*table) all.push_back(std::move(row));
  }
  return all;
}

}  // namespace hostentry
