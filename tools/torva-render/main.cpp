// torva-render: runs audio files (or an embedded demo) through the TORVA
// cabinet without a host.
#include "tools/common/ToolMain.h"
#include "tools/torva-render/Render.h"
#include "tools/torva-render/RenderOptions.h"

int main(int argc, char** argv) {
  return RunTool("torva-render", [&] {
    RenderOptions options;
    const int early = ParseRenderOptions(argc, argv, &options);
    if (early >= 0) return early;
    Render(options);
    return 0;
  });
}
