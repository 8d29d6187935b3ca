// The CLAP binding's ways in: a value event in a processed block and in the
// params flush a host sends with audio stopped; and its state extension.
#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/clap/IFxCLAP.h"
#include "tests/hostentry/HostEntry.h"

namespace hostentry {
namespace {

// A host that offers no extension and ignores every request.
void TORVA_CLAP_API Ignore(const clap_host*) {}
// Every extension query returns null, so the plugin gets no host extension to call.
const void* TORVA_CLAP_API NoExtension(const clap_host*, const char*) { return nullptr; }
// In order: version, no host data, name, empty vendor and url, version "1", then the extension
// query and three request callbacks that do nothing.
const clap_host kHost = {clap::kVersion, nullptr, "Entry host", "",    "", "1",
                         NoExtension,    Ignore,  Ignore,       Ignore};

using ClapEffect = CountingEffect<IFxCLAP>;

// Returns the plugin's table for `id`, or null if it has none. Callers here use the result
// unchecked, so they rely on the plugin offering both the params and the state extensions.
template <class Table>
const Table* Extension(const clap_plugin* plugin, const char* id) {
  return static_cast<const Table*>(plugin->get_extension(plugin, id));
}

// An instance after init, deleted through the host's destroy.
class ClapHolder {
 public:
  // init comes before any other call on the plugin, as the CLAP lifecycle requires.
  ClapHolder() { plugin_->init(plugin_); }
  ~ClapHolder() { plugin_->destroy(plugin_); }
  ClapEffect& Fx() { return fx_; }
  const clap_plugin* Plugin() const { return plugin_; }

 private:
  // The effect is created with new and never deleted here: destroy in the destructor ends it. fx_
  // is declared before plugin_, so plugin_'s initializer reads an effect that already exists.
  ClapEffect& fx_ = *new ClapEffect(&kHost);
  const clap_plugin* plugin_ = fx_.Plugin();
};

// One value event at frame 0.
class OneEvent {
 public:
  OneEvent(int index, double value) {
    event_.header = {sizeof event_, 0, clap::kCoreEventSpaceId, clap::kEventParamValue, 0};
    event_.param_id = static_cast<clap_id>(index);
    event_.note_id = -1;
    // -1 in note, port, channel and key makes the value apply to every note, not to one.
    event_.port_index = event_.channel = event_.key = -1;
    event_.value = value;
    // ctx is this object, so Get reaches the event through it. The list is valid only while this
    // OneEvent is alive and has not moved.
    list_ = {this, Size, Get};
  }
  const clap_input_events* List() const { return &list_; }

 private:
  static uint32_t TORVA_CLAP_API Size(const clap_input_events*) { return 1; }
  // Size reports one event, so every index returns that same event.
  static const clap_event_header* TORVA_CLAP_API Get(const clap_input_events* list, uint32_t) {
    return &static_cast<const OneEvent*>(list->ctx)->event_.header;
  }
  clap_event_param_value event_{};
  clap_input_events list_{};
};

enum class ClapWay { Process, Flush };

class ClapInstance : public HeldInstance<EntryInstance, ClapHolder> {
 public:
  // The Process way activates at 48000 Hz with blocks of 1 to 64 frames and starts processing. The
  // Flush way leaves the plugin inactive, as a host flushing with audio stopped does.
  explicit ClapInstance(ClapWay way) : way_(way) {
    const clap_plugin* p = holder_.Plugin();
    if (way_ == ClapWay::Process) {
      p->activate(p, 48000.0, 1, 64);
      p->start_processing(p);
    }
    // Counts are reset after setup, so Changes sees only what Send causes.
    holder_.Fx().changes = {};
  }
  ~ClapInstance() override {
    const clap_plugin* p = holder_.Plugin();
    if (way_ == ClapWay::Process) {
      p->stop_processing(p);
      p->deactivate(p);
    }
  }
  // Always returns true, because this entry's row is listed as not answering.
  bool Send(int index, double value) override {
    const clap_plugin* p = holder_.Plugin();
    const OneEvent event(index, value);
    if (way_ == ClapWay::Flush) {
      Extension<clap_plugin_params>(p, clap::kExtParams)->flush(p, event.List(), nullptr);
    } else {
      // Zero frames and no audio buffers: only the events are delivered.
      clap_process process{};
      process.in_events = event.List();
      p->process(p, &process);
    }
    return true;
  }

 private:
  ClapWay way_;
};

class ClapStateInstance : public HeldInstance<StateInstance, ClapHolder> {
 public:
  ClapStateInstance() : state_(Extension<clap_plugin_state>(holder_.Plugin(), clap::kExtState)) {}
  void ClearChanges() override { holder_.Fx().changes = {}; }
  std::vector<uint8_t> Save() override {
    std::vector<uint8_t> bytes;
    const clap_ostream out = {&bytes, Write};
    // A failed save returns no bytes rather than a partial stream.
    return state_->save(holder_.Plugin(), &out) ? bytes : std::vector<uint8_t>();
  }
  bool Load(const std::vector<uint8_t>& bytes) override {
    Reader reader{&bytes, 0};
    const clap_istream in = {&reader, Read};
    return state_->load(holder_.Plugin(), &in);
  }
  bool HostBypass() override { return holder_.Fx().IsBypassed(); }

 private:
  struct Reader {
    const std::vector<uint8_t>* bytes;
    size_t at;
  };
  static int64_t TORVA_CLAP_API Write(const clap_ostream* s, const void* buffer, uint64_t size) {
    auto* bytes = static_cast<std::vector<uint8_t>*>(s->ctx);
    const auto* p = static_cast<const uint8_t*>(buffer);
    bytes->insert(bytes->end(), p, p + size);
    return static_cast<int64_t>(size);
  }
  // Hands over at most what remains and returns 0 at the end. For example, with 20 bytes, at 16
  // and 8 asked for, it copies 4, moves at to 20, and the next read returns 0.
  static int64_t TORVA_CLAP_API Read(const clap_istream* s, void* buffer, uint64_t size) {
    auto* reader = static_cast<Reader*>(s->ctx);
    const size_t n = std::min<size_t>(size, reader->bytes->size() - reader->at);
    if (n > 0) std::memcpy(buffer, reader->bytes->data() + reader->at, n);
    reader->at += n;
    return static_cast<int64_t>(n);
  }
  const clap_plugin_state* state_;
};

// activate and deactivate.
class ClapLifeInstance : public HeldInstance<LifeInstance, ClapHolder> {
 public:
  double Cached(int index) const override { return holder_.Fx().cached[index]; }
  bool Start() override {
    const clap_plugin* p = holder_.Plugin();
    // Returns activate's answer; this row expects a second Start while active to be refused.
    return p->activate(p, 48000.0, 1, 256);
  }
  bool Stop() override {
    const clap_plugin* p = holder_.Plugin();
    // Read before deactivate, because deactivate gives no answer of its own.
    const bool wasActive = Core().IsProcessing();
    p->deactivate(p);
    return wasActive;  // deactivate has no answer: refused is "changed nothing"
  }
};

}  // namespace

// Both value entries carry plain values, give no answer and can carry NaN. The state format stores
// the parameter values from byte 0, followed by a 32-bit bypass field.
BindingRows ClapRows() {
  BindingRows rows;
  rows.entries = {
      {"CLAP value event in process", ParamValueForm::Plain, false, true,
       Create<ClapInstance>(ClapWay::Process)},
      {"CLAP value event in flush", ParamValueForm::Plain, false, true,
       Create<ClapInstance>(ClapWay::Flush)},
  };
  rows.lifeCycles = {{"CLAP activate", true, SecondStart::Refused, Create<ClapLifeInstance>()}};
  rows.stateFormats = {{"CLAP state", 0, BypassField::Int32, Create<ClapStateInstance>()}};
  return rows;
}

}  // namespace hostentry
