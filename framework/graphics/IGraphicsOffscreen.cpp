// The off-screen editor as the backend of modules, tools and tests that link
// no window backend.
#include "framework/graphics/IGraphicsOffscreen.h"

#include "framework/graphics/EditorBackend.h"

IGraphics* CreateEditorGraphics(IFxBase* plugin, int width, int height, int frameRate) {
  return new IGraphicsOffscreen(plugin, width, height, frameRate);
}
