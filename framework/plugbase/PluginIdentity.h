#pragma once
#include <cstdint>

// Four-character codes, first character in the most significant byte.
constexpr uint32_t FourCharCode(const char (&c)[5]) {
  return (static_cast<uint32_t>(static_cast<unsigned char>(c[0])) << 24) |
         (static_cast<uint32_t>(static_cast<unsigned char>(c[1])) << 16) |
         (static_cast<uint32_t>(static_cast<unsigned char>(c[2])) << 8) |
         static_cast<uint32_t>(static_cast<unsigned char>(c[3]));
}

// Who a module's one plug-in class is, as every host format tells it: the
// effect declares it once, its constructor hands the names and codes to the
// core, and each binding's entry code builds its records from it.
struct PluginIdentity {
  const char* effectName;
  const char* productName;
  // Also the vendor a VST3 factory reports.
  const char* makerName;
  const char* makerUrl;
  const char* makerEmail;
  uint32_t version;  // packed major.minor.patch (PackVersion)
  uint32_t uniqueId;
  uint32_t makerCode;
  // The first two of the VST3 class id's four words; the maker code and the
  // unique id are the other two, so the id follows the codes.
  uint32_t vst3ClassIdHead[2];
  // The VST3 class's subcategories ("Fx", "Instrument|Synth", ...).
  const char* vst3SubCategories;
};

// Defined by the effect, like CreatePluginInstance: the identity of the
// module's plug-in class. Any thread; the record is constant.
const PluginIdentity& ModulePluginIdentity();
