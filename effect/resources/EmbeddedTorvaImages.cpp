// The images embedded in the binary where there are no system resources: the
// assembler copies each PNG file byte for byte into read-only data at build
// time, so nothing is read from disk at run time. TORVA_IMAGE_DIR is the
// folder of the PNG files; TORVA_IMAGE_STAMP changes with their contents so a
// compiler cache never serves an object with stale images.
#include <mutex>

#include "effect/resources/TorvaImages.h"
#include "framework/graphics/ImageResource.h"

#ifndef TORVA_IMAGE_DIR
#error "TORVA_IMAGE_DIR must name the folder of the PNG images"
#endif

// Builds assembler text for one image from adjacent string literals: #symbol turns the first
// argument into label text, so torva_image_bg yields torva_image_bg_begin before the .incbin bytes
// and torva_image_bg_end after them. .hidden keeps both labels out of the module's exported
// symbols, and .previous returns the assembler to the compiler's section. TORVA_IMAGE_DIR must
// expand to a string literal for the path to join.
#define TORVA_EMBED_IMAGE(symbol, file)             \
  ".section .rodata.torva_images,\"a\"\n"           \
  ".balign 16\n"                                    \
  ".globl " #symbol "_begin\n"                      \
  ".hidden " #symbol "_begin\n" #symbol "_begin:\n" \
  ".incbin \"" TORVA_IMAGE_DIR "/" file "\"\n"      \
  ".globl " #symbol "_end\n"                        \
  ".hidden " #symbol "_end\n" #symbol "_end:\n"     \
  ".previous\n"

// All twelve expansions join into one string, so a single asm statement emits every image; a
// file's size is end minus begin.
asm(TORVA_EMBED_IMAGE(torva_image_bg, "BG.png") TORVA_EMBED_IMAGE(torva_image_mic, "MIC.png")
        TORVA_EMBED_IMAGE(torva_image_cha, "CHA.png")
            TORVA_EMBED_IMAGE(torva_image_bypass, "BYPASS.png")
                TORVA_EMBED_IMAGE(torva_image_size, "SIZE.png")
                    TORVA_EMBED_IMAGE(torva_image_out, "OUT.png")
                        TORVA_EMBED_IMAGE(torva_image_bg2, "BG@2x.png")
                            TORVA_EMBED_IMAGE(torva_image_mic2, "MIC@2x.png")
                                TORVA_EMBED_IMAGE(torva_image_cha2, "CHA@2x.png")
                                    TORVA_EMBED_IMAGE(torva_image_bypass2, "BYPASS@2x.png")
                                        TORVA_EMBED_IMAGE(torva_image_size2, "SIZE@2x.png")
                                            TORVA_EMBED_IMAGE(torva_image_out2, "OUT@2x.png"));

extern "C" {
// C linkage leaves these names unmangled, so they match the assembler labels; declared as arrays
// of unknown bound, only their addresses are used.
extern const unsigned char torva_image_bg_begin[], torva_image_bg_end[];
extern const unsigned char torva_image_mic_begin[], torva_image_mic_end[];
extern const unsigned char torva_image_cha_begin[], torva_image_cha_end[];
extern const unsigned char torva_image_bypass_begin[], torva_image_bypass_end[];
extern const unsigned char torva_image_size_begin[], torva_image_size_end[];
extern const unsigned char torva_image_out_begin[], torva_image_out_end[];
extern const unsigned char torva_image_bg2_begin[], torva_image_bg2_end[];
extern const unsigned char torva_image_mic2_begin[], torva_image_mic2_end[];
extern const unsigned char torva_image_cha2_begin[], torva_image_cha2_end[];
extern const unsigned char torva_image_bypass2_begin[], torva_image_bypass2_end[];
extern const unsigned char torva_image_size2_begin[], torva_image_size2_end[];
extern const unsigned char torva_image_out2_begin[], torva_image_out2_end[];
}

// Each double-size entry below is its image's id plus this offset.
constexpr int k2x = kDoubleSizeImageIdOffset;

namespace {
// The build must define TORVA_IMAGE_STAMP as a string literal or this line does not compile; it is
// referenced only by the (void) cast below.
const char kStamp[] = TORVA_IMAGE_STAMP;

// Storage at namespace scope lasts for the whole program, so pointers to these entries stay valid
// after registration; the array is not const because each entry is passed by non-const pointer.
EmbeddedImageEntry g_images[] = {
    {kImageBackground, torva_image_bg_begin, torva_image_bg_end, nullptr},
    {kImageMic, torva_image_mic_begin, torva_image_mic_end, nullptr},
    {kImageCharacter, torva_image_cha_begin, torva_image_cha_end, nullptr},
    {kImageBypass, torva_image_bypass_begin, torva_image_bypass_end, nullptr},
    {kImageSize, torva_image_size_begin, torva_image_size_end, nullptr},
    {kImageOutput, torva_image_out_begin, torva_image_out_end, nullptr},
    {kImageBackground + k2x, torva_image_bg2_begin, torva_image_bg2_end, nullptr},
    {kImageMic + k2x, torva_image_mic2_begin, torva_image_mic2_end, nullptr},
    {kImageCharacter + k2x, torva_image_cha2_begin, torva_image_cha2_end, nullptr},
    {kImageBypass + k2x, torva_image_bypass2_begin, torva_image_bypass2_end, nullptr},
    {kImageSize + k2x, torva_image_size2_begin, torva_image_size2_end, nullptr},
    {kImageOutput + k2x, torva_image_out2_begin, torva_image_out2_end, nullptr},
};
}  // namespace

void RegisterTorvaImages() {
  // The first caller runs the lambda while concurrent callers wait for it to finish; if it throws,
  // the flag stays unset and the next call tries again.
  static std::once_flag once;
  std::call_once(once, [] {
    (void)kStamp;
    for (EmbeddedImageEntry& e : g_images) RegisterEmbeddedImage(&e);
  });
}
