#include "framework/lv2/IFxLV2.h"

#include "framework/plugbase/IEditorLink.h"

#include <cmath>
#include <limits>

#include "framework/plugbase/HostChannelBinding.h"
#include "framework/plugbase/HostLimits.h"

namespace {
// The block the scratch buffers hold; a longer run is processed in slices.
constexpr int kDefaultBlockSize = 1024;
constexpr float kUnapplied = std::numeric_limits<float>::quiet_NaN();
}  // namespace

IFxLV2::IFxLV2(HostArgument host, const PluginIdentity& identity, const PluginShape& shape)
    : IFxBase(identity, shape, PluginFormat::LV2), link_(host) {
  SetBlockSize(kDefaultBlockSize);
  audioIn_.assign(2, nullptr);
  audioOut_.assign(2, nullptr);
  controls_.assign(static_cast<size_t>(NumParams()), nullptr);
  applied_.assign(static_cast<size_t>(NumParams()), kUnapplied);
}

bool IFxLV2::SetUp(Lv2ChannelLayout layout, double sampleRate) {
  const int channels = ChannelCount(layout);
  if (!IsUsableSampleRate(sampleRate) || !LegalIO(channels, channels)) return false;
  if (channels > NumInputChannels() || channels > NumOutputChannels()) return false;
  ProcessLockGuard guard(Lock());
  layout_ = layout;
  channels_ = channels;
  SetSampleRate(sampleRate);
  ResetProcessing();
  for (int i = 0; i < NumParams(); ++i) ParamChanged(i);
  return true;
}

// The lock keeps a host that reconnects during another thread's run (which
// the format forbids) from changing a pointer in the middle of a block.
void IFxLV2::ConnectPort(uint32_t port, void* data) {
  ProcessLockGuard guard(Lock());
  const uint32_t channels = static_cast<uint32_t>(channels_);
  if (port < channels) {
    audioIn_[port] = static_cast<float*>(data);
  } else if (port < 2 * channels) {
    audioOut_[port - channels] = static_cast<float*>(data);
  } else if (port - 2 * channels < controls_.size()) {
    controls_[port - 2 * channels] = static_cast<const float*>(data);
  }
}

// The core's start-up order. LV2 calls have no answer: an activate while
// active, or a deactivate while not, changes nothing.
void IFxLV2::Activate() {
  ProcessLockGuard guard(Lock());
  if (BeginProcessing(GetSampleRate(), GetBlockSize()))
    applied_.assign(applied_.size(), kUnapplied);
}

void IFxLV2::Deactivate() { EndProcessing(); }

void IFxLV2::Run(uint32_t frames) {
  ProcessLockGuard guard(Lock());
  for (size_t i = 0; i < controls_.size(); ++i) {
    if (!controls_[i]) continue;
    const float v = *controls_[i];
    // NaN never equals: a refused value is offered again, and refused again.
    if (v == applied_[i]) continue;
    applied_[i] = v;
    ApplyPortValue(static_cast<int>(i), v);
  }
  if (frames == 0) return;
  HostChannelBinding<float> binding(*this);
  binding.OfferInputs(audioIn_.data(), channels_);
  binding.OfferOutputs(audioOut_.data(), channels_);
  binding.Process(frames > static_cast<uint32_t>(std::numeric_limits<int>::max())
                      ? std::numeric_limits<int>::max()
                      : static_cast<int>(frames));
}

bool IFxLV2::IsToggle(const IParamRecord& param) const {
  return param.kind == KindInteger && param.minValue == 0.0 && param.maxValue == 1.0;
}

bool IFxLV2::ApplyPortValue(int index, float value) {
  const IParamRecord* param = GetParam(index);
  if (!param) return false;
  double v = value;
  if (std::isfinite(v) && IsToggle(*param)) {
    v = v > 0.0 ? 1.0 : 0.0;
  } else if (std::isfinite(v) && param->kind != KindContinuous) {
    v = std::nearbyint(v);
  }
  return SetParameterFromHost(index, v, ParamValueForm::Plain);
}

void IFxLV2::BeginParameterEdit(int index) {
  if (link_) link_->TouchParameter(index, true);
}

void IFxLV2::EndParameterEdit(int index) {
  if (link_) link_->TouchParameter(index, false);
}

// The editor already set the value; the port carries it in plain units.
void IFxLV2::InformHostOfParameterChange(int index, double) {
  const IParamRecord* param = GetParam(index);
  if (link_ && param) link_->WriteParameter(index, static_cast<float>(param->value));
}

// A host that agreed resizes the window it gave the editor (the editor's
// own, in LV2); the editor fits itself in at once.
void IFxLV2::UpdateEditorSize(int width, int height) {
  if (!link_ || !link_->ResizeEditor(width, height)) return;
  if (IEditorLink* editor = WindowEditor()) editor->SetWindowSize(width, height);
}
