// The text calls of pix/TextDevice.h on Windows: GDI and user32 text drawing
// into a bitmap's device context.
#include <windows.h>

#include "pix/TextDevice.h"

static_assert(sizeof(wchar_t) == sizeof(char16_t), "DrawTextW takes UTF-16");

namespace pixtext {
namespace {

COLORREF ColourRef(Pixel32 p) {
  return RGB(PIX_ChannelOf(p, PIX_Red), PIX_ChannelOf(p, PIX_Green), PIX_ChannelOf(p, PIX_Blue));
}

template <typename DrawFn>
int DrawWithFont(PIX_IBitmap* target, void* font, PIX_Rect& rect, const TextColours& colours,
                 DrawFn draw) {
  HDC dc = target ? static_cast<HDC>(target->DeviceContext()) : nullptr;
  if (!dc || !font) return 0;
  HGDIOBJ previous = SelectObject(dc, static_cast<HFONT>(font));
  SetTextColor(dc, ColourRef(colours.text));
  SetBkMode(dc, colours.backgroundMode == 2 ? OPAQUE : TRANSPARENT);
  if (colours.backgroundMode == 2) SetBkColor(dc, ColourRef(colours.background));
  RECT r{rect.left, rect.top, rect.right, rect.bottom};
  const int height = draw(dc, &r);
  SelectObject(dc, previous);
  // Our pixel code reads and writes the DIB right after.
  GdiFlush();
  rect = PIX_Rect{r.left, r.top, r.right, r.bottom};
  return height;
}

}  // namespace

int DrawWide(PIX_IBitmap* target, void* font, const char16_t* text, int length, PIX_Rect& rect,
             unsigned format, const TextColours& colours) {
  if (!text || length < 0) return 0;
  return DrawWithFont(target, font, rect, colours, [&](HDC dc, RECT* r) {
    return DrawTextW(dc, reinterpret_cast<const wchar_t*>(text), length, r, format);
  });
}

int DrawBytes(PIX_IBitmap* target, void* font, const char* text, int length, PIX_Rect& rect,
              unsigned format, const TextColours& colours) {
  if (!text || length < 0) return 0;
  return DrawWithFont(target, font, rect, colours,
                      [&](HDC dc, RECT* r) { return DrawTextA(dc, text, length, r, format); });
}

int LineHeight(PIX_IBitmap* target, void* font) {
  HDC dc = target ? static_cast<HDC>(target->DeviceContext()) : nullptr;
  if (!dc || !font) return 0;
  HGDIOBJ previous = SelectObject(dc, static_cast<HFONT>(font));
  TEXTMETRICA metrics = {};
  const BOOL ok = GetTextMetricsA(dc, &metrics);
  SelectObject(dc, previous);
  return ok ? int(metrics.tmHeight) : 0;
}

int Utf8ToWide(const char* text, int length, char16_t* out, int capacity) {
  if (!text || length <= 0) return 0;
  return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, length,
                             reinterpret_cast<wchar_t*>(out), out ? capacity : 0);
}

bool RunningUnderWine() {
  HKEY key = nullptr;
  if (RegOpenKeyA(HKEY_LOCAL_MACHINE, "Software\\Wine", &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

}  // namespace pixtext
