/*
 * Reads and writes the per-effect zoom file. EditorSettingsPath and WriteEditorZoom build the same
 * folder through EffectFolder, so a read at that path finds what a write left. Reading keeps the
 * last usable "zoom" line. Writing fills a ".new" file and renames it over the old one.
 */
#include "framework/graphics/EditorSettings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <locale>
#include <sstream>
#include <system_error>

namespace {
constexpr char kFileName[] = "editor.conf";
constexpr char kZoomKey[] = "zoom";

std::filesystem::path EffectFolder(const std::string& folder, const char* effectName) {
  // A null or empty effect name falls back to the folder "plug-in", so the file never lands
  // directly in `folder`.
  return std::filesystem::path(folder) / (effectName && *effectName ? effectName : "plug-in");
}
}  // namespace

std::string EditorSettingsPath(const std::string& folder, const char* effectName) {
  return (EffectFolder(folder, effectName) / kFileName).string();
}

bool ReadEditorZoom(const std::string& path, double* zoom) {
  std::ifstream in(path);
  if (!in) return false;
  // The classic locale makes "1.5" parse with a dot whatever the user's locale is; the line stream
  // below needs the same.
  in.imbue(std::locale::classic());
  std::string line;
  // The last good line counts; anything else in the file is ignored.
  bool found = false;
  int lines = 0;
  // At most 64 lines are read, so a large or foreign file costs little.
  while (lines++ < 64 && std::getline(in, line)) {
    std::istringstream words(line);
    words.imbue(std::locale::classic());
    std::string key;
    double value = 0.0;
    if (!(words >> key >> value) || key != kZoomKey) continue;
    if (!std::isfinite(value) || value <= 0.0) continue;
    *zoom = value;
    found = true;
  }
  return found;
}

bool WriteEditorZoom(const std::string& folder, const char* effectName, double zoom) {
  if (folder.empty() || !std::isfinite(zoom) || zoom <= 0.0) return false;
  std::error_code error;
  const std::filesystem::path dir = EffectFolder(folder, effectName);
  std::filesystem::create_directories(dir, error);
  if (error) return false;
  const std::filesystem::path file = dir / kFileName;
  std::filesystem::path temp = file;
  // The temporary file sits beside the target, so the rename stays within one folder.
  temp += ".new";
  {
    std::ofstream out(temp, std::ios::trunc);
    if (!out) return false;
    out.imbue(std::locale::classic());
    out.precision(6);
    out << kZoomKey << ' ' << zoom << '\n';
    out.flush();
    if (!out) {
      out.close();
      std::filesystem::remove(temp, error);
      return false;
    }
  }
  std::filesystem::rename(temp, file, error);
  // On failure the temporary file is removed and any earlier file is left as it was.
  if (error) {
    std::filesystem::remove(temp, error);
    return false;
  }
  return true;
}
