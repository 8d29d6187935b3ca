// Every Windows file we ship says whose it is and which version: its version
// resource, read back the way Explorer's Details tab reads it (the
// translation table first, then the strings of the language it names),
// against the effect's one identity.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "effect/TorvaIdentity.h"
#include "framework/plugbase/PackedVersion.h"
#include "tests/common/DeliverableDir.h"

namespace {

// A file's version resource as the system's version API returns it.
class VersionResource {
 public:
  // Any failed step returns early and leaves found_ false. found_ becomes true only once the fixed
  // part and the first translation both read.
  explicit VersionResource(const std::string& path) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    if (size == 0) return;
    data_.resize(size);
    if (!GetFileVersionInfoA(path.c_str(), 0, size, data_.data())) return;
    void* value = nullptr;
    UINT length = 0;
    // The length check makes sure the root block holds a whole VS_FIXEDFILEINFO before it is
    // copied.
    if (!VerQueryValueA(data_.data(), "\\", &value, &length) || length < sizeof(fixed_)) return;
    fixed_ = *static_cast<const VS_FIXEDFILEINFO*>(value);
    struct Translation {
      WORD language;
      WORD codePage;
    };
    if (!VerQueryValueA(data_.data(), "\\VarFileInfo\\Translation", &value, &length) ||
        length < sizeof(Translation)) {
      return;
    }
    // Only the table's first entry counts, so every later string lookup uses that one language and
    // code page.
    const Translation first = *static_cast<const Translation*>(value);
    char block[64];
    // %04X pads each value to four uppercase hex digits: language 0x409 with code page 0x4E4 gives
    // "\StringFileInfo\040904E4\".
    snprintf(block, sizeof block, "\\StringFileInfo\\%04X%04X\\", first.language, first.codePage);
    stringBlock_ = block;
    language_ = first.language;
    found_ = true;
  }

  bool found() const { return found_; }
  const VS_FIXEDFILEINFO& fixed() const { return fixed_; }
  WORD language() const { return language_; }
  // The string value `name` of the first translation; "" when missing.
  std::string text(const char* name) const {
    void* value = nullptr;
    UINT length = 0;
    const std::string query = stringBlock_ + name;
    // VerQueryValueA takes a non-const block. The value points into data_ and is copied into the
    // returned string up to its terminating NUL. A zero length counts as missing.
    if (!VerQueryValueA(const_cast<BYTE*>(data_.data()), query.c_str(), &value, &length) ||
        length == 0) {
      return "";
    }
    return static_cast<const char*>(value);
  }

 private:
  std::vector<BYTE> data_;
  VS_FIXEDFILEINFO fixed_{};
  std::string stringBlock_;
  WORD language_ = 0;
  bool found_ = false;
};

const uint32_t kVersion = kTorvaIdentity.version;
const std::string kDottedVersion = DottedVersionText(kVersion);

// The fixed part carries major.minor.patch.0, the strings "major.minor.patch".
void ExpectTheOneVersion(const VersionResource& resource) {
  // Bits 16 and up of kVersion are the major, bits 8–15 the minor and bits 0–7 the patch. For
  // example, 0x010203 expects MS 0x00010002 and LS 0x00030000, that is 1.2.3.0.
  const DWORD expectedMs = ((kVersion >> 16) << 16) | ((kVersion >> 8) & 0xFF);
  const DWORD expectedLs = (kVersion & 0xFF) << 16;
  // The signature marks a well-formed VS_FIXEDFILEINFO.
  EXPECT_EQ(resource.fixed().dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(resource.fixed().dwFileVersionMS, expectedMs);
  EXPECT_EQ(resource.fixed().dwFileVersionLS, expectedLs);
  EXPECT_EQ(resource.fixed().dwProductVersionMS, expectedMs);
  EXPECT_EQ(resource.fixed().dwProductVersionLS, expectedLs);
  EXPECT_EQ(resource.text("ProductVersion"), kDottedVersion);
  EXPECT_EQ(resource.text("ProductName"), kTorvaIdentity.effectName);
  EXPECT_EQ(resource.text("CompanyName"), kTorvaIdentity.makerName);
  // 0x409 is the LANGID of US English, taken from the first translation entry.
  EXPECT_EQ(resource.language(), 0x409);
}

struct ShippedModule {
  const char* path;  // below the deliverables' folder
  const char* fileName;
  const char* format;
};

// With this, gtest names a failing parameter by its path instead of dumping the struct's bytes.
void PrintTo(const ShippedModule& module, std::ostream* out) { *out << module.path; }

class ModuleVersionResource : public testing::TestWithParam<ShippedModule> {};

TEST_P(ModuleVersionResource, NamesTheProductMakerVersionAndFormat) {
  const ShippedModule& module = GetParam();
  const std::string path = DeliverableDir() + "/" + module.path;
  const VersionResource resource(path);
  // The test stops here, because every later check would read an empty resource.
  ASSERT_TRUE(resource.found()) << path << " has no version resource";
  ExpectTheOneVersion(resource);
  EXPECT_EQ(resource.fixed().dwFileType, static_cast<DWORD>(VFT_DLL));
  EXPECT_EQ(resource.text("FileVersion"), kDottedVersion);
  EXPECT_EQ(resource.text("OriginalFilename"), module.fileName);
  EXPECT_EQ(resource.text("InternalName"), kTorvaIdentity.effectName);
  const std::string description = resource.text("FileDescription");
  // The description must name the effect and, for example, contain "VST3 plug-in".
  EXPECT_NE(description.find(kTorvaIdentity.effectName), std::string::npos) << description;
  EXPECT_NE(description.find(std::string(module.format) + " plug-in"), std::string::npos)
      << description;
}

// The test names end in the format (…/VST2, …/VST3, …/CLAP), so each parameter's format must be
// distinct and usable in a name.
INSTANTIATE_TEST_SUITE_P(EveryModule, ModuleVersionResource,
                         testing::Values(ShippedModule{"TORVA.dll", "TORVA.dll", "VST2"},
                                         ShippedModule{"TORVA.vst3/Contents/x86_64-win/TORVA.vst3",
                                                       "TORVA.vst3", "VST3"},
                                         ShippedModule{"TORVA.clap", "TORVA.clap", "CLAP"}),
                         [](const testing::TestParamInfo<ShippedModule>& info) {
                           return std::string(info.param.format);
                         });

// The setup program, which scripts/lib/package-tests.sh names in
// TORVA_SETUP_PROGRAM (the build alone has none).
TEST(SetupVersionResource, NamesTheProductMakerAndVersion) {
  const char* setup = std::getenv("TORVA_SETUP_PROGRAM");
  // An unset or empty variable skips the test instead of failing it.
  if (!setup || !*setup) GTEST_SKIP() << "TORVA_SETUP_PROGRAM names no setup program";
  const VersionResource resource(setup);
  ASSERT_TRUE(resource.found()) << setup << " has no version resource";
  ExpectTheOneVersion(resource);
  // The setup program must be an application, where the modules are DLLs.
  EXPECT_EQ(resource.fixed().dwFileType, static_cast<DWORD>(VFT_APP));
  EXPECT_EQ(resource.text("FileVersion"), kDottedVersion);
  const std::string description = resource.text("FileDescription");
  EXPECT_NE(description.find("TORVA"), std::string::npos) << description;
  EXPECT_NE(description.find("setup"), std::string::npos) << description;
}

}  // namespace
