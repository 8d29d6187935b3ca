// The off-screen twin: the effect on the host-less binding with the
// portable editor, driven by the routing calls the window procedure makes.
#include "effect/TORVA.h"
#include "framework/graphics/IGraphics.h"
#include "pix/PIX_SysBitmap.h"
#include "tests/editorwin/win/EditorHost.h"

namespace edhost {

// The constructor calls Editor() straight away, so the effect built here with a null host argument
// must already have attached an IGraphics editor.
OfflineTwin::OfflineTwin() : effect_(new TORVA(nullptr)) {
  // As the window shows it: with the resize grip in its corner.
  Editor()->SetGripShown(GripShown::Yes);
}
OfflineTwin::~OfflineTwin() = default;

// Every caller dereferences this result unchecked, so the effect's editor must be an IGraphics.
IGraphics* OfflineTwin::Editor() const { return dynamic_cast<IGraphics*>(effect_->GetEditor()); }

void OfflineTwin::SetNormalized(int index, double value) {
  effect_->SetNormalizedValue(index, value);
}

double OfflineTwin::Normalized(int index) const {
  return effect_->GetParam(index)->NormalizedValue();
}

double OfflineTwin::NormalizedFromPlain(int index, double plain) const {
  return effect_->GetParam(index)->NormalizedFromPlain(plain);
}

// Each drag point is interpolated in integer arithmetic and truncated, and the last step lands
// exactly on `to`. For x from 10 to 20 in 3 steps, the points are 13, 16, 20. With steps = 0 only
// the press and release are sent. The release carries the control key but not the left button.
void OfflineTwin::Drag(POINT from, POINT to, int steps, bool control) {
  MouseModifiers held;
  held.left = true;
  held.control = control;
  Editor()->RouteMouseDown(from.x, from.y, held);
  for (int i = 1; i <= steps; ++i) {
    Editor()->RouteMouseDrag(from.x + (to.x - from.x) * i / steps,
                             from.y + (to.y - from.y) * i / steps, held);
  }
  MouseModifiers released;
  released.control = control;
  Editor()->RouteMouseUp(to.x, to.y, released);
}

// A click is a press and a release at one point, with no drag in between.
void OfflineTwin::Click(POINT at) { Drag(at, at, 0); }

void OfflineTwin::Wheel(POINT at, int notches, bool control) {
  MouseModifiers m;
  m.control = control;
  Editor()->RouteMouseWheel(at.x, at.y, m, notches);
}

// Converts a 4-byte-per-pixel surface into packed 3-byte rows, always top row first, and drops the
// fourth byte. RowSpan counts pixels, since it is scaled by 4 together with x. For a bottom-up
// bitmap 200 rows high, output row 0 is read from stored row 199.
Pixels PixelsOf(const PIX_IBitmap& bitmap) {
  Pixels p;
  p.width = bitmap.Width();
  p.height = bitmap.Height();
  p.bgr.resize(static_cast<size_t>(p.width) * p.height * 3);
  const auto* px = reinterpret_cast<const uint8_t*>(bitmap.PixelData());
  for (int y = 0; y < p.height; ++y) {
    const int row = bitmap.IsBottomUp() ? p.height - 1 - y : y;
    for (int x = 0; x < p.width; ++x) {
      const uint8_t* q = px + (static_cast<size_t>(row) * bitmap.RowSpan() + x) * 4;
      uint8_t* d = &p.bgr[(static_cast<size_t>(y) * p.width + x) * 3];
      d[0] = q[0];
      d[1] = q[1];
      d[2] = q[2];
    }
  }
  return p;
}

Pixels OfflineTwin::Snapshot() {
  IGraphics* g = Editor();
  // Redraws the whole window first, so the surface holds the current state rather than only the
  // last redrawn area.
  g->RedrawWindowArea(IRect{0, 0, g->WindowWidth(), g->WindowHeight()});
  return PixelsOf(*g->DrawSurface());
}

}  // namespace edhost
