#pragma once
// What the module's factory tells hosts: the maker and the one effect class,
// both taken from the effect's identity (ModulePluginIdentity).
#include "framework/vst3/Vst3Base.h"

namespace vst3 {

// The category of every audio processor class, and the SDK version the
// class records name.
constexpr const char* kVst3AudioEffectCategory = "Audio Module Class";
constexpr const char* kVst3SdkVersion = "VST 3.6.12";

// The class id from four words: the identity's fixed pair, then its maker
// code and unique id. On Windows this gives for the cabinet the bytes
// 0D E7 AE F2 DE 00 4E 4F 'F' 'e' 'n' 'n' 'T' 'R' 'V' '1'; elsewhere the
// same words stored big-endian.
Uid Vst3EffectClassId();
PFactoryInfo Vst3FactoryInfo();
const PClassInfo2& Vst3EffectClassInfo();

}  // namespace vst3
