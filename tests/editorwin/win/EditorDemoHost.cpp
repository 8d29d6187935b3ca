// Opens the VST3 module's editor in a window of its own and keeps it on
// screen so that a screenshot of the display can be taken:
//   torva_editor_demo.exe READY_FILE [SECONDS]
// creates READY_FILE once the editor has painted, then keeps pumping
// messages for SECONDS (default 20) or until READY_FILE is deleted.
//   torva_editor_demo.exe --figures
// prints how long opening and painting take instead (one run, no targets).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/editorwin/win/EditorSession.h"

using namespace edhost;

namespace {
// Times the editor window's paints by subclassing it.
double g_paintMs = 0.0;
int g_paints = 0;
WNDPROC g_editorProc = nullptr;
double Now() {
  LARGE_INTEGER c, f;
  QueryPerformanceCounter(&c);
  QueryPerformanceFrequency(&f);
  return 1000.0 * static_cast<double>(c.QuadPart) / static_cast<double>(f.QuadPart);
}
LRESULT CALLBACK TimedProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m != WM_PAINT) return CallWindowProcA(g_editorProc, h, m, w, l);
  const double t = Now();
  const LRESULT r = CallWindowProcA(g_editorProc, h, m, w, l);
  g_paintMs = Now() - t;
  ++g_paints;
  return r;
}
// Opens, waits for the first paint, closes; prints the times.
void TimeOpen(EditorSession& s, HostWindow& host, const char* which) {
  const double t0 = Now();
  HWND editor = s.Open(host.Handle());
  const double opened = Now() - t0;
  g_editorProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(editor, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TimedProc)));
  g_paints = 0;
  while (g_paints == 0) Pump(1);
  std::printf("%s editor: open call %.2f ms, first full paint %.2f ms (done %.1f ms after open)\n",
              which, opened, g_paintMs, Now() - t0);
}

int Figures() {
  auto session = EditorSession::Create(ModuleKind::Vst3);
  if (!session->Ok()) return 1;
  HostWindow host;
  TimeOpen(*session, host, "first");
  session->Close();
  TimeOpen(*session, host, "later");
  HWND editor = FindWindowExA(host.Handle(), nullptr, "IFxWndClass", nullptr);
  Pump(150);
  double total = 0.0;
  const int rounds = 20;
  for (int i = 0; i < rounds; ++i) {
    g_paints = 0;
    Drag(editor, {300, 200}, {i % 2 ? 290 : 310, 200}, 1);
    while (g_paints == 0) Pump(1);
    total += g_paintMs;
  }
  std::printf("microphone-sized update (475 x 376): %.2f ms per paint, mean of %d\n",
              total / rounds, rounds);
  session->Close();
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--figures") return Figures();
  if (argc < 2) {
    std::fprintf(stderr, "usage: torva_editor_demo READY_FILE [SECONDS]\n");
    return 2;
  }
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 20;
  auto session = EditorSession::Create(ModuleKind::Vst3);
  if (!session->Ok()) {
    std::fprintf(stderr, "torva_editor_demo: the VST3 module could not be loaded\n");
    return 1;
  }
  // A setting a user might have dialled in.
  const double values[kNumParams] = {0.35, 0.62, 0.7, 0.5, 1.0};
  for (int i = 0; i < kNumParams; ++i) session->SetFromHost(i, values[i]);
  HostWindow host;
  // The host's client area is exactly the editor, as in a plug-in window.
  RECT r = {0, 0, kEditorWidth, kEditorHeight};
  AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
  SetWindowPos(host.Handle(), nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
               SWP_NOMOVE | SWP_NOZORDER);
  if (!session->Open(host.Handle())) {
    std::fprintf(stderr, "torva_editor_demo: the editor did not open\n");
    return 1;
  }
  Pump(400);
  if (FILE* f = std::fopen(argv[1], "w")) std::fclose(f);
  for (int t = 0; t < seconds * 10; ++t) {
    Pump(100);
    if (FILE* f = std::fopen(argv[1], "r")) {
      std::fclose(f);
    } else {
      break;
    }
  }
  session->Close();
  return 0;
}
