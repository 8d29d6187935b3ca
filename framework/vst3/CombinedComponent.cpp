/*
 * Serves as one object that is both the audio component and the edit controller, so every
 * interface the host asks for is cast from this same object. Each interface pointer handed out
 * carries one added reference. The host context and component handlers are reference-counted while
 * held and released in terminate or the destructor. Buses live in per-direction vectors reached
 * through Buses(dir). Parameters are owned in a vector of unique pointers whose order is their
 * index. initialize takes effect only once until terminate clears buses, parameters and host
 * objects.
 */
#include "framework/vst3/CombinedComponent.h"

#include "framework/vst3/Vst3Text.h"

namespace vst3 {

namespace {
// Adds the reference before storing the pointer, so the caller owns exactly one reference per
// successful query.
template <class I>
tresult Hand(I* p, void** obj) {
  p->addRef();
  *obj = p;
  return kResultOk;
}
}  // namespace

CombinedComponent::~CombinedComponent() {
  // handler2_ was obtained by querying handler_, so it is released first.
  ReleaseAndClear(handler2_);
  ReleaseAndClear(handler_);
  ReleaseAndClear(hostContext_);
}

tresult CombinedComponent::queryInterface(const TUID iid, void** obj) {
  if (!obj) return kInvalidArgument;
  *obj = nullptr;
  if (!iid) return kNoInterface;
  // IConnectionPoint is refused before any other interface is checked, leaving *obj null.
  if (SameUid(iid, IConnectionPoint::iid)) return kNoInterface;
  if (SameUid(iid, IComponent::iid)) return Hand(static_cast<IComponent*>(this), obj);
  if (SameUid(iid, IAudioProcessor::iid)) return Hand(static_cast<IAudioProcessor*>(this), obj);
  if (SameUid(iid, IUnitInfo::iid)) return Hand(static_cast<IUnitInfo*>(this), obj);
  if (SameUid(iid, IEditController::iid)) return Hand(static_cast<IEditController*>(this), obj);
  if (SameUid(iid, IEditController2::iid)) return Hand(static_cast<IEditController2*>(this), obj);
  if (SameUid(iid, IPluginBase::iid)) {
    // IPluginBase is reached through IComponent because both IComponent and IEditController derive
    // from it, and a direct cast would be ambiguous.
    return Hand(static_cast<IPluginBase*>(static_cast<IComponent*>(this)), obj);
  }
  if (SameUid(iid, FUnknown::iid)) return Hand(Unknown(), obj);
  return kNoInterface;
}

tresult CombinedComponent::initialize(FUnknown* context) {
  // A flag rather than the context pointer: a host that passes no context
  // must not get buses and parameters added twice by a second call.
  if (initialized_) return kResultFalse;
  initialized_ = true;
  hostContext_ = context;
  // The reference taken here is dropped in terminate or the destructor; a null context is allowed
  // and stays null.
  if (hostContext_) hostContext_->addRef();
  return kResultOk;
}

tresult CombinedComponent::terminate() {
  RemoveAllParameters();
  inputs_.clear();
  outputs_.clear();
  ReleaseAndClear(handler2_);
  ReleaseAndClear(handler_);
  ReleaseAndClear(hostContext_);
  // Clearing the flag lets a later initialize register buses and parameters again.
  initialized_ = false;
  return kResultOk;
}

int32 CombinedComponent::getBusCount(MediaType type, BusDirection dir) {
  // Only audio buses exist here; other media types report zero buses.
  if (type != kAudio) return 0;
  return static_cast<int32>(Buses(dir).size());
}

tresult CombinedComponent::getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) {
  if (type != kAudio) return kInvalidArgument;
  const std::vector<AudioBus>& list = Buses(dir);
  if (index < 0 || index >= static_cast<int32>(list.size())) return kInvalidArgument;
  const AudioBus& b = list[index];
  bus.mediaType = type;
  bus.direction = dir;
  bus.channelCount = SpeakerCount(b.arrangement);
  // Names longer than the 128-character field are cut by WidenText.
  WidenText(bus.name, 128, b.name.c_str());
  bus.busType = b.busType;
  bus.flags = b.flags;
  return kResultOk;
}

tresult CombinedComponent::activateBus(MediaType type, BusDirection dir, int32 index, TBool state) {
  if (type != kAudio) return kInvalidArgument;
  std::vector<AudioBus>& list = Buses(dir);
  if (index < 0 || index >= static_cast<int32>(list.size())) return kInvalidArgument;
  // Any nonzero TBool counts as active.
  list[index].active = state != 0;
  return kResultOk;
}

tresult CombinedComponent::getBusArrangement(BusDirection dir, int32 index,
                                             SpeakerArrangement& arr) {
  // Unlike the other bus calls, there is no media-type check; the direction alone picks the list.
  const std::vector<AudioBus>& list = Buses(dir);
  if (index < 0 || index >= static_cast<int32>(list.size())) return kInvalidArgument;
  arr = list[index].arrangement;
  return kResultOk;
}

void CombinedComponent::AddAudioBus(BusDirection dir, const char* name, SpeakerArrangement arr,
                                    BusType type, uint32 flags) {
  AudioBus bus;
  // A null name is stored as an empty string.
  bus.name = name ? name : "";
  bus.arrangement = arr;
  bus.busType = type;
  bus.flags = flags;
  Buses(dir).push_back(bus);
}

void CombinedComponent::RemoveAudioBuses(BusDirection dir) { Buses(dir).clear(); }

int32 CombinedComponent::getParameterCount() { return static_cast<int32>(parameters_.size()); }

tresult CombinedComponent::getParameterInfo(int32 paramIndex, ParameterInfo& info) {
  // An index out of range answers kResultFalse here, where bus calls answer kInvalidArgument.
  if (paramIndex < 0 || paramIndex >= getParameterCount()) return kResultFalse;
  info = parameters_[paramIndex]->Info();
  return kResultOk;
}

void CombinedComponent::AddParameter(std::unique_ptr<HostParameter> parameter) {
  // Null parameters are dropped silently, so the indices seen by getParameterInfo count only real
  // ones.
  if (parameter) parameters_.push_back(std::move(parameter));
}

HostParameter* CombinedComponent::FindParameter(ParamID id) const {
  // This is a linear scan; with duplicate ids, the earliest added parameter wins.
  for (const auto& p : parameters_) {
    if (p->Id() == id) return p.get();
  }
  return nullptr;
}

tresult CombinedComponent::setComponentHandler(IComponentHandler* handler) {
  // Setting the same handler again returns early, so its reference is not taken twice.
  if (handler == handler_) return kResultOk;
  ReleaseAndClear(handler2_);
  ReleaseAndClear(handler_);
  handler_ = handler;
  if (!handler_) return kResultOk;
  handler_->addRef();
  void* second = nullptr;
  // A successful query already added a reference to the second handler, and ReleaseAndClear drops
  // it later.
  if (handler_->queryInterface(IComponentHandler2::iid.bytes, &second) == kResultOk) {
    handler2_ = static_cast<IComponentHandler2*>(second);
  }
  return kResultOk;
}

tresult CombinedComponent::BeginEdit(ParamID id) {
  // With no handler set, edit notifications are dropped and answer kResultFalse.
  return handler_ ? handler_->beginEdit(id) : kResultFalse;
}

tresult CombinedComponent::PerformEdit(ParamID id, ParamValue normalized) {
  return handler_ ? handler_->performEdit(id, normalized) : kResultFalse;
}

tresult CombinedComponent::EndEdit(ParamID id) {
  return handler_ ? handler_->endEdit(id) : kResultFalse;
}

}  // namespace vst3
