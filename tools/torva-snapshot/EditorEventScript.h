#pragma once
#include <string>
#include <vector>

#include "framework/graphics/IGraphicsTypes.h"

class IGraphics;

// A script of editor input events, such as
//   "down 300,200; drag 420,200; up 420,200; wheel 50,100 -1 ctrl; dblclick 40,20"
// Events are separated by ';'. Each is a verb, then (as the verb requires) a
// point "x,y" and an integer, then any modifier words: left, right, shift,
// ctrl (or control), alt. Presses, drags and double clicks hold the left
// button unless "right" is given.
struct ScriptEvent {
  std::string verb;
  int x = 0;
  int y = 0;
  int number = 0;
  MouseModifiers mods;
};

struct ScriptVerb {
  const char* name;
  bool takesPoint;
  bool takesNumber;
};

// The verbs RouteScriptEvent knows: down, up, drag, dblclick, hover (a
// point), wheel (a point and notches), key (a point and a key code), leave.
const std::vector<ScriptVerb>& StandardScriptVerbs();

// Parses `text` against `verbs`. On a bad script: false, `error` says which
// event and why, and `events` is left empty.
bool ParseEventScript(const std::string& text, const std::vector<ScriptVerb>& verbs,
                      std::vector<ScriptEvent>* events, std::string* error);

// Routes one standard event into the editor as its window backend would;
// false for a verb that is not standard. `keyTaken` (optional) receives a
// key event's answer. Editor thread.
bool RouteScriptEvent(IGraphics& graphics, const ScriptEvent& event, bool* keyTaken = nullptr);
