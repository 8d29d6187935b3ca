#pragma once
#include <string>

#include "framework/clap/ClapAbi.h"

// The descriptor of the module's one plug-in, built once from the effect's
// identity: the factory hands it out and every instance points at it. Any
// thread; it lives until the module is unloaded.
const clap_plugin_descriptor& ClapPluginDescriptor();

// The plug-in's id: the maker's web domain reversed, then the effect's name,
// lower case ("https://maker.example" and "TORVA": "example.maker.torva").
// Hosts store projects under it, so it must never change.
std::string ClapPluginIdFrom(const char* makerUrl, const char* effectName);
