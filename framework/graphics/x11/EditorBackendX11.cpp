// The X11 window as the editor backend of the Linux modules.
#include "framework/graphics/EditorBackend.h"
#include "framework/graphics/x11/IGraphicsX11.h"

IGraphics* CreateEditorGraphics(IFxBase* plugin, int width, int height, int frameRate) {
  auto* editor = new IGraphicsX11(plugin, width, height, frameRate);
  // A window opens at the size the user chose last.
  editor->LoadUserZoom();
  return editor;
}
