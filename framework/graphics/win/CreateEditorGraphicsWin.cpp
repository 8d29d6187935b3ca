// The Windows modules' editor is a window in the host's.
#include "framework/graphics/EditorBackend.h"
#include "framework/graphics/win/IGraphicsWin.h"

IGraphics* CreateEditorGraphics(IFxBase* plugin, int width, int height, int frameRate) {
  auto* editor = new IGraphicsWin(plugin, width, height, frameRate);
  // A window opens at the size the user chose last.
  editor->LoadUserZoom();
  return editor;
}
