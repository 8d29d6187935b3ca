#pragma once
#include <string>

// The user's editor settings: a small text file per effect in the user's
// settings folder, apart from the plug-in's state (whose formats it never
// touches). It holds the zoom the user chose last, as the line "zoom 1.5".
// Any thread; every failure (no folder, no file, a file that says nothing
// usable, a folder that cannot be written) leaves things as they are.

// <folder>/<effect name>/editor.conf
std::string EditorSettingsPath(const std::string& folder, const char* effectName);
// True, with the zoom, when the file says one that is finite and positive.
bool ReadEditorZoom(const std::string& path, double* zoom);
// Writes the file whole (a new file moved over the old one), making the
// effect's folder when it is missing. False when it could not.
bool WriteEditorZoom(const std::string& folder, const char* effectName, double zoom);
