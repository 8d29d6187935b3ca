#pragma once
#include <string>

class PIX_IBitmap;

// Writes the bitmap as an 8-bit RGBA PNG file. Throws RenderFailure with the
// reason when the file cannot be written. Caller's thread; the bitmap is
// only read.
void WritePngFile(const std::string& path, const PIX_IBitmap& bitmap);
