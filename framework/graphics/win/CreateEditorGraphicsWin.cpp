// The Windows modules' editor is a window in the host's.
#include "framework/graphics/EditorBackend.h"
#include "framework/graphics/win/IGraphicsWin.h"

IGraphics* CreateEditorGraphics(IFxBase* plugin, int width, int height, int frameRate) {
  return new IGraphicsWin(plugin, width, height, frameRate);
}
