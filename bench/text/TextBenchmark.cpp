// Drawing a 20-character label: from the glyph cache once its glyphs are
// rendered, against rendering every glyph afresh each time (the cache
// emptied before each draw, as a font without a cache would work).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "pix/PIX_CachedFont.h"
#include "pix/PIX_FontFace.h"
#include "pix/PIX_SysBitmap.h"

namespace {

const char* const kLabel = "Cabinet Size: 7.5 dB";  // 20 characters

struct LabelRig {
  PIX_SysBitmap surface{240, 40};
  PIX_CachedFont font;
  void* gdiFont = nullptr;

  LabelRig() {
    PIX_FontSpec spec;
    spec.height = 12;
    spec.faceName = "Verdana";
    gdiFont = PIX_CreateFont(spec);
    if (!gdiFont) {
      std::fprintf(stderr, "no font\n");
      std::exit(1);
    }
    // The editor's own font flags would draw through the platform here.
    font.AdoptGdiFont(gdiFont, 0);
  }
  ~LabelRig() { PIX_DeleteFont(gdiFont); }

  void Draw() {
    PIX_Rect r{4, 4, 236, 36};
    benchmark::DoNotOptimize(font.RenderText(&surface, kLabel, -1, r, TextCenter | TextVCenter));
  }
};

void BM_LabelFromGlyphCache(benchmark::State& state) {
  LabelRig rig;
  rig.Draw();
  for (auto _ : state) rig.Draw();
  state.SetItemsProcessed(state.iterations() * 20);
}
BENCHMARK(BM_LabelFromGlyphCache);

void BM_LabelRenderedAfresh(benchmark::State& state) {
  LabelRig rig;
  for (auto _ : state) {
    rig.font.AdoptGdiFont(rig.gdiFont, 0);
    rig.Draw();
  }
  state.SetItemsProcessed(state.iterations() * 20);
}
BENCHMARK(BM_LabelRenderedAfresh);

}  // namespace

BENCHMARK_MAIN();
