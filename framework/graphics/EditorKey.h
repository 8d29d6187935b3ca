#pragma once

// The keys the editor routes to its controls (IGraphics::RouteKeyDown,
// IControl::KeyPressed), as one table for every window backend: each backend
// names its arrow keys and hands the character keys over by their character,
// which the Win32 virtual-key and the X11 key-symbol numbers both are.
// Letters come as one code whatever the shift state.
enum class EditorKey : int {
  Unmapped = -1,  // a key the editor has no use for
  Space = 0,
  Up = 1,
  Down = 2,
  Left = 3,
  Right = 4,
  Digit0 = 5,    // to Digit0 + 9
  LetterA = 15,  // to LetterA + 25
};

// The key code a control receives.
constexpr int EditorKeyCode(EditorKey key) { return static_cast<int>(key); }

// The code for a character key (space, 0-9, A-Z, a-z), -1 for any other.
constexpr int EditorKeyCodeForCharacter(unsigned long c) {
  if (c == ' ') return EditorKeyCode(EditorKey::Space);
  if (c >= '0' && c <= '9') return EditorKeyCode(EditorKey::Digit0) + static_cast<int>(c - '0');
  if (c >= 'A' && c <= 'Z') return EditorKeyCode(EditorKey::LetterA) + static_cast<int>(c - 'A');
  if (c >= 'a' && c <= 'z') return EditorKeyCode(EditorKey::LetterA) + static_cast<int>(c - 'a');
  return EditorKeyCode(EditorKey::Unmapped);
}
