// x11-editor-screen OUTPUT.png: opens the Linux VST3 module's editor in the
// test host's window on a private Xvfb, plays it a little through XTest (the
// microphone dragged, a knob turned), reads the window back and writes it as
// PNG. scripts/build makes dist/demo/editor-linux.png with it.
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/x11/X11TestHost.h"

namespace {

bool WritePng(const char* path, const std::vector<uint8_t>& bgr, int width, int height) {
  FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  if (info && !setjmp(png_jmpbuf(png))) {
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png);
    for (int y = 0; y < height; ++y) {
      png_write_row(png, bgr.data() + static_cast<size_t>(y) * width * 3);
    }
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: x11-editor-screen OUTPUT.png\n");
    return 2;
  }
  HostDisplay display;
  if (!display.Ok()) {
    std::fprintf(stderr, "x11-editor-screen: no private X server (is Xvfb installed?)\n");
    return 1;
  }
  const XWindow parent = display.CreateHostWindow(kEditorWidth, kEditorHeight);
  RunLoopFrame frame;
  std::unique_ptr<EditorHost> host = MakeVst3Host(&frame);
  if (!host->AnnouncesEditor() || !host->Open(parent)) {
    std::fprintf(stderr, "x11-editor-screen: the VST3 module's editor did not open\n");
    return 1;
  }
  PumpFor(*host, display, 200);
  const std::vector<XWindow> children = display.Children(parent);
  if (children.size() != 1) {
    std::fprintf(stderr, "x11-editor-screen: no editor window\n");
    return 1;
  }
  const XWindow editor = children[0];
  // The microphone towards the middle of the grille, "Cabinet Size" up.
  ReferenceEditor layout;
  int l, t, r, b;
  layout.ControlRect(2, &l, &t, &r, &b);
  display.MovePointer(editor, (l + r) / 2, (t + b) / 2);
  display.Button(1, true);
  for (int i = 1; i <= 10; ++i) {
    display.MovePointer(editor, (l + r) / 2 + 9 * i, (t + b) / 2);
    PumpFor(*host, display, 10);
  }
  display.Button(1, false);
  layout.ControlRect(3, &l, &t, &r, &b);
  display.MovePointer(editor, (l + r) / 2, (t + b) / 2);
  for (int i = 0; i < 8; ++i) {
    display.Button(4, true);
    display.Button(4, false);
  }
  PumpFor(*host, display, 200);
  const std::vector<uint8_t> pixels = display.ReadPixels(editor, kEditorWidth, kEditorHeight);
  host->Close();
  if (pixels.empty() || !WritePng(argv[1], pixels, kEditorWidth, kEditorHeight)) {
    std::fprintf(stderr, "x11-editor-screen: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
