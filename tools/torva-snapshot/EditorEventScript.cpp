/*
 * Parses a text script of editor input events and replays them on an IGraphics. Events are
 * separated by ';', and each is a verb followed by whitespace-separated words. Those words are a
 * point x,y and a whole number when the verb's ScriptVerb entry asks for them, in that order, then
 * any modifier words. ParseEventScript checks verbs against a table the caller passes, such as
 * StandardScriptVerbs. RouteScriptEvent then hands each parsed ScriptEvent to the matching
 * IGraphics routing call.
 */
#include "tools/torva-snapshot/EditorEventScript.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "framework/graphics/IGraphics.h"

namespace {
// Far outside any editor, yet a difference of two stays inside an int.
constexpr long kCoordinateLimit = 1000000;

// Rejects empty text, trailing characters ("12px"), a strtol range error and anything beyond
// ±limit. Example: "-5" gives -5, and "1000001" fails.
bool ParseInt(const std::string& s, long limit, int* out) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < -limit || v > limit) return false;
  *out = static_cast<int>(v);
  return true;
}

// The split is at the first comma, so "10,20,30" fails because "20,30" has trailing text.
bool ParsePoint(const std::string& s, int* x, int* y) {
  const size_t comma = s.find(',');
  if (comma == std::string::npos) return false;
  return ParseInt(s.substr(0, comma), kCoordinateLimit, x) &&
         ParseInt(s.substr(comma + 1), kCoordinateLimit, y);
}

// Modifiers only ever set flags, so repeating one is harmless.
bool ApplyModifier(const std::string& word, MouseModifiers* mods) {
  if (word == "left") mods->left = true;
  else if (word == "right") mods->right = true;
  else if (word == "shift") mods->shift = true;
  else if (word == "ctrl" || word == "control") mods->control = true;
  else if (word == "alt") mods->alt = true;
  else return false;
  return true;
}

const ScriptVerb* FindVerb(const std::vector<ScriptVerb>& verbs, const std::string& name) {
  for (const ScriptVerb& v : verbs) {
    if (name == v.name) return &v;
  }
  return nullptr;
}

// These four verbs press the left button unless "right" is given.
bool HoldsLeftByDefault(const std::string& verb) {
  return verb == "down" || verb == "drag" || verb == "dblclick" || verb == "up";
}
}  // namespace

const std::vector<ScriptVerb>& StandardScriptVerbs() {
  // Each entry lists a name, whether it takes a point and whether it takes a number. wheel and key
  // take a number after their point, and leave takes neither.
  static const std::vector<ScriptVerb> verbs = {
      {"down", true, false},     {"up", true, false},     {"drag", true, false},
      {"dblclick", true, false}, {"hover", true, false},  {"wheel", true, true},
      {"key", true, true},       {"leave", false, false},
  };
  return verbs;
}

bool ParseEventScript(const std::string& text, const std::vector<ScriptVerb>& verbs,
                      std::vector<ScriptEvent>* events, std::string* error) {
  // The output is cleared first and filled only on success, so a failed parse leaves the caller an
  // empty list rather than a partial one.
  events->clear();
  std::vector<ScriptEvent> parsed;
  std::stringstream all(text);
  std::string part;
  int index = 0;
  while (std::getline(all, part, ';')) {
    // Blank parts are counted too, so numbers match positions in the text. In "down 1,1;;up 2,2",
    // up is event 3.
    ++index;
    std::stringstream words(part);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (w.empty()) continue;  // blank between separators, or a trailing ';'
    const std::string where = "event " + std::to_string(index) + " \"" + w[0] + "\": ";
    const ScriptVerb* verb = FindVerb(verbs, w[0]);
    if (!verb) {
      *error = where + "unknown event";
      return false;
    }
    ScriptEvent e;
    e.verb = w[0];
    size_t k = 1;
    if (verb->takesPoint) {
      if (k >= w.size() || !ParsePoint(w[k], &e.x, &e.y)) {
        *error = where + "expected a point x,y";
        return false;
      }
      ++k;
    }
    if (verb->takesNumber) {
      if (k >= w.size() || !ParseInt(w[k], kCoordinateLimit, &e.number)) {
        *error = where + "expected a whole number";
        return false;
      }
      ++k;
    }
    for (; k < w.size(); ++k) {
      if (!ApplyModifier(w[k], &e.mods)) {
        *error = where + "unknown modifier \"" + w[k] + "\"";
        return false;
      }
    }
    // "drag 5,5" gets left set, while "drag 5,5 right" keeps left false.
    if (HoldsLeftByDefault(e.verb) && !e.mods.right) e.mods.left = true;
    parsed.push_back(e);
  }
  *events = std::move(parsed);
  return true;
}

// Returns false for a verb it has no route for, such as one that appears only in a caller's own
// table. keyTaken may be null and is written only for key events.
bool RouteScriptEvent(IGraphics& graphics, const ScriptEvent& e, bool* keyTaken) {
  if (e.verb == "down") graphics.RouteMouseDown(e.x, e.y, e.mods);
  else if (e.verb == "up") graphics.RouteMouseUp(e.x, e.y, e.mods);
  else if (e.verb == "drag") graphics.RouteMouseDrag(e.x, e.y, e.mods);
  else if (e.verb == "dblclick") graphics.RouteDoubleClick(e.x, e.y, e.mods);
  else if (e.verb == "hover") graphics.RouteMouseHover(e.x, e.y, e.mods);
  else if (e.verb == "wheel") graphics.RouteMouseWheel(e.x, e.y, e.mods, e.number);
  else if (e.verb == "leave") graphics.RouteMouseLeave();
  else if (e.verb == "key") {
    // The key event carries the point and the parsed number, and the result reports whether the
    // editor took the key.
    const bool taken = graphics.RouteKeyDown(e.x, e.y, e.number);
    if (keyTaken) *keyTaken = taken;
  } else {
    return false;
  }
  return true;
}
