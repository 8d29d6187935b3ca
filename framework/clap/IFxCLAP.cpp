/*
 * Builds the clap_plugin record that each instance hands to the host, sends the host's life-cycle
 * calls and extension lookups to the instance, and takes the instance from creation through Init.
 * The constructor fills the record with the static callbacks and stores the instance itself as the
 * record's plugin data. Init then looks up the host's extensions and moves stage_ from Created to
 * Inactive, and from there Activate and the processing stages take over. Thread checks defer to
 * the host's thread-check extension when the host has one, and pass when it does not.
 */
#include "framework/clap/IFxCLAP.h"

#include <algorithm>
#include <cstring>

#include "framework/clap/ClapCallbacks.h"
#include "framework/clap/ClapDescriptor.h"
#include "framework/plugbase/HostCallGuard.h"
#include "framework/plugbase/HostIdentity.h"

// The clap_plugin record's functions: the instance's life cycle.
struct ClapPluginCallbacks : ClapCallbackBase {
  // Each callback passes the plug-in pointer and a fallback result to Call, or uses Run when
  // nothing is returned, and the instance method does the work.
  static bool TORVA_CLAP_API init(const clap_plugin* p) {
    return Call(p, false, [](IFxCLAP& s) { return s.Init(); });
  }
  // The instance was released from its unique_ptr when the factory created it, so this delete is
  // its one owner freeing it. The editor is closed first, while the instance still exists.
  static void TORVA_CLAP_API destroy(const clap_plugin* p) {
    IFxCLAP* self = Self(p);
    if (!self) return;
    GuardHostCall([&] { self->CloseEditor(); });
    delete self;
  }
  static bool TORVA_CLAP_API activate(const clap_plugin* p, double rate, uint32_t minFrames,
                                      uint32_t maxFrames) {
    return Call(p, false, [&](IFxCLAP& s) { return s.Activate(rate, minFrames, maxFrames); });
  }
  static void TORVA_CLAP_API deactivate(const clap_plugin* p) {
    Run(p, [](IFxCLAP& s) { s.Deactivate(); });
  }
  static bool TORVA_CLAP_API start_processing(const clap_plugin* p) {
    return Call(p, false, [](IFxCLAP& s) { return s.StartProcessing(); });
  }
  static void TORVA_CLAP_API stop_processing(const clap_plugin* p) {
    Run(p, [](IFxCLAP& s) { s.StopProcessing(); });
  }
  static void TORVA_CLAP_API reset(const clap_plugin* p) {
    Run(p, [](IFxCLAP& s) { s.Reset(); });
  }
  static clap_process_status TORVA_CLAP_API process(const clap_plugin* p,
                                                    const clap_process* process) {
    return Call(p, clap::kProcessError, [&](IFxCLAP& s) { return s.Process(process); });
  }
  static const void* TORVA_CLAP_API get_extension(const clap_plugin* p, const char* id);
  // Nothing is ever scheduled for the main thread, so there is nothing to do here.
  static void TORVA_CLAP_API on_main_thread(const clap_plugin*) {}
};

namespace {

// The tail extension is left out: the cabinet's sections are short recursive
// filters whose ring-out lasts a few milliseconds, and process always answers
// CONTINUE, so a host never stops feeding the effect while it still sounds.
struct NamedExtension {
  // Extension id, compared with the host's request by exact string match.
  const char* id;
  // Points to a constexpr table of function pointers, never to per-instance data.
  const void* table;
};
// The config-info table is listed under two ids, so a host asking by either name gets the same
// functions. POSIX fd support is offered only on platforms other than Windows.
const NamedExtension kExtensions[] = {
    {clap::kExtAudioPorts, &kClapAudioPorts},
    {clap::kExtAudioPortsConfig, &kClapAudioPortsConfig},
    {clap::kExtAudioPortsConfigInfo, &kClapAudioPortsConfigInfo},
    {clap::kExtAudioPortsConfigInfoCompat, &kClapAudioPortsConfigInfo},
    {clap::kExtParams, &kClapParams},
    {clap::kExtState, &kClapState},
    {clap::kExtLatency, &kClapLatency},
    {clap::kExtGui, &kClapGui},
    {clap::kExtTimerSupport, &kClapTimerSupport},
#if !defined(_WIN32)
    {clap::kExtPosixFdSupport, &kClapFdSupport},
#endif
};

// Returns null when the host is null, has no get_extension, or lacks the extension. The cast
// trusts that the id matches Table.
template <class Table>
const Table* HostExtension(const clap_host* host, const char* id) {
  if (!host || !host->get_extension) return nullptr;
  return static_cast<const Table*>(host->get_extension(host, id));
}

}  // namespace

// The first entry whose id matches wins. Any id not in kExtensions gives null.
const void* ClapPluginCallbacks::get_extension(const clap_plugin* p, const char* id) {
  if (!Self(p) || !id) return nullptr;
  for (const NamedExtension& e : kExtensions) {
    if (std::strcmp(e.id, id) != 0) continue;
    // An editor the host cannot be offered is no editor at all.
    if (e.table == &kClapGui && !Self(p)->WindowEditor()) return nullptr;
    return e.table;
  }
  return nullptr;
}

// ---------------------------------------------------------------- life cycle

IFxCLAP::IFxCLAP(HostArgument host, const PluginIdentity& identity, const PluginShape& shape)
    : IFxBase(identity, shape, PluginFormat::CLAP), host_(host) {
  // The record is a member of the instance, so the pointer the host gets stays valid until destroy
  // deletes the instance.
  plugin_ = clap_plugin{&ClapPluginDescriptor(),
                        this,
                        ClapPluginCallbacks::init,
                        ClapPluginCallbacks::destroy,
                        ClapPluginCallbacks::activate,
                        ClapPluginCallbacks::deactivate,
                        ClapPluginCallbacks::start_processing,
                        ClapPluginCallbacks::stop_processing,
                        ClapPluginCallbacks::reset,
                        ClapPluginCallbacks::process,
                        ClapPluginCallbacks::get_extension,
                        ClapPluginCallbacks::on_main_thread};
  // Stereo unless the effect has fewer channels.
  portChannels_ = std::min(2, std::min(NumInputChannels(), NumOutputChannels()));
  // For example, 2 inputs and 2 outputs give 2, and 1 input with 2 outputs gives 1. A count that
  // LegalIO refuses falls back to mono.
  if (!LegalIO(portChannels_, portChannels_)) portChannels_ = 1;
}

IFxCLAP::~IFxCLAP() = default;

// With no thread-check extension, every thread passes. A host that has the extension but leaves
// one of its functions null also passes for that role.
bool IFxCLAP::OnThread(ThreadRole role) const {
  if (!hostThreads_) return true;
  if (role == ThreadRole::Main) {
    return !hostThreads_->is_main_thread || hostThreads_->is_main_thread(host_);
  }
  return !hostThreads_->is_audio_thread || hostThreads_->is_audio_thread(host_);
}

bool IFxCLAP::Init() {
  // A second init, or one after the instance has moved past Created, is refused.
  if (stage_ != Stage::Created) return false;
  // The extensions are fetched before the thread check, because OnThread reads hostThreads_.
  hostParams_ = HostExtension<clap_host_params>(host_, clap::kExtParams);
  hostTimers_ = HostExtension<clap_host_timer_support>(host_, clap::kExtTimerSupport);
  hostFds_ = HostExtension<clap_host_posix_fd_support>(host_, clap::kExtPosixFdSupport);
  hostGui_ = HostExtension<clap_host_gui>(host_, clap::kExtGui);
  hostThreads_ = HostExtension<clap_host_thread_check>(host_, clap::kExtThreadCheck);
  if (!OnThread(ThreadRole::Main)) return false;
  ProcessLockGuard guard(Lock());
  // An empty name is used when the host or its name is null.
  SetHost(IdentifyHost(host_ && host_->name ? host_->name : ""), 0);
  HostIdentified();
  // The channel records follow the selected configuration from here on.
  for (int i = 0; i < NumInputChannels(); ++i) SetInputConnected(i, i < portChannels_);
  for (int i = 0; i < NumOutputChannels(); ++i) SetOutputConnected(i, i < portChannels_);
  // Only from here can Activate and SelectConfig's Inactive path run.
  stage_ = Stage::Inactive;
  return true;
}
