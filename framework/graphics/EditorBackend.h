#pragma once

class IFxBase;
class IGraphics;

// The one place an effect gets its editor from. Each backend library defines
// it (the off-screen one, the Windows window, the X11 window), and a module,
// tool or test links exactly one of them. Constructor thread, under the
// module's creation lock; the plug-in takes ownership with AttachEditor.
IGraphics* CreateEditorGraphics(IFxBase* plugin, int width, int height, int frameRate);
