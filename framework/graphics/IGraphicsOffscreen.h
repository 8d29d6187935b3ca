#pragma once
#include "framework/graphics/IGraphics.h"

// The editor without a window: controls draw into the surface as usual,
// presenting goes nowhere, and every dialog answers its failure result. Tools
// and tests drive it through the routing operations on both targets, and it
// is the backend of every module that has no window backend yet.
class IGraphicsOffscreen : public IGraphics {
 public:
  using IGraphics::IGraphics;

  const char* GetDrawingApiName() override { return "Off-screen"; }
};
