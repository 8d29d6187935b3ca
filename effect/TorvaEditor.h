#pragma once

class IEditorLink;
class IFxBase;

// The effect's editor, 702 x 436 at 25 frames per second: the backdrop, the
// logo as bypass switch, the microphone over the grille and three knobs, in
// that drawing order. Constructor thread, under the creation lock; the
// caller hands the result to AttachEditor. Defined by the editor layout
// (TorvaEditor.cpp), or, in a build that can never show an editor, by
// TorvaWithoutEditor.cpp, which answers nullptr: which of the two a binary
// links is its only difference.
IEditorLink* BuildTorvaEditor(IFxBase* plugin);

// Control list positions of the editor built above.
enum TorvaControlIndex : int {
  kControlBackdrop = 0,
  kControlBypass,
  kControlMic,
  kControlSize,
  kControlCharacter,
  kControlOutput,
  kNumTorvaControls,
};
