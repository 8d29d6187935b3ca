#pragma once
// What the CLAP binding's files share: the helpers every callback in the
// host's tables runs through, and the extension tables each concern's file
// defines for get_extension to hand out.
#include "framework/clap/ClapAbi.h"
#include "framework/clap/IFxCLAP.h"
#include "framework/plugbase/HostCallGuard.h"

// The plain C functions in the host's tables live in one struct per concern,
// each a friend of IFxCLAP. Each finds its instance and runs the binding's
// member inside the one error policy.
struct ClapCallbackBase {
  static IFxCLAP* Self(const clap_plugin* plugin) {
    return plugin ? static_cast<IFxCLAP*>(plugin->plugin_data) : nullptr;
  }
  template <class Result, class Body>
  static Result Call(const clap_plugin* plugin, Result failure, Body&& body) {
    IFxCLAP* self = Self(plugin);
    if (!self) return failure;
    return GuardHostCall(failure, [&] { return body(*self); });
  }
  template <class Body>
  static void Run(const clap_plugin* plugin, Body&& body) {
    IFxCLAP* self = Self(plugin);
    if (self) GuardHostCall([&] { body(*self); });
  }
};

// The host's extension tables. Constant; they live as long as the module.
extern const clap_plugin_audio_ports kClapAudioPorts;                        // ClapProcessing.cpp
extern const clap_plugin_audio_ports_config kClapAudioPortsConfig;           // ClapProcessing.cpp
extern const clap_plugin_audio_ports_config_info kClapAudioPortsConfigInfo;  // ClapProcessing.cpp
extern const clap_plugin_latency kClapLatency;                               // ClapProcessing.cpp
extern const clap_plugin_params kClapParams;                                 // ClapParams.cpp
extern const clap_plugin_state kClapState;                                   // ClapState.cpp
extern const clap_plugin_gui kClapGui;                                       // ClapEditor.cpp
extern const clap_plugin_timer_support kClapTimerSupport;                    // ClapEditor.cpp
extern const clap_plugin_posix_fd_support kClapFdSupport;                    // ClapEditor.cpp
