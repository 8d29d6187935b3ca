#pragma once
// TORVA derives from exactly one binding class, chosen by the module being
// built. Every binding has the same constructor: its HostArgument, then the
// effect's PluginIdentity and PluginShape, which it hands on to IFxBase with
// its own format code; and each declares CreatePluginInstance, which the
// effect defines.
#if defined(TORVA_BINDING_VST2)
#include "framework/vst2/IFxVST.h"
using TorvaBinding = IFxVST;
#elif defined(TORVA_BINDING_VST3)
#include "framework/vst3/IFxVST3.h"
using TorvaBinding = IFxVST3;
#elif defined(TORVA_BINDING_CLAP)
#include "framework/clap/IFxCLAP.h"
using TorvaBinding = IFxCLAP;
#elif defined(TORVA_BINDING_LV2)
#include "framework/lv2/IFxLV2.h"
using TorvaBinding = IFxLV2;
#else
#include "framework/offline/IFxOffline.h"
using TorvaBinding = IFxOffline;
#endif
