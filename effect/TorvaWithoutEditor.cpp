#include "effect/TorvaEditor.h"

// What a deliverable that can never show an editor links in place of the
// editor layout (the LV2 plug-in binary, whose UI is a binary of its own, and
// the renderer): the effect attaches no editor, so neither the editor
// framework nor its images end up in the binary. Constructor thread, under the
// creation lock.
IEditorLink* BuildTorvaEditor(IFxBase*) { return nullptr; }
