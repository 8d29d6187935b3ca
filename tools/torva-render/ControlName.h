#pragma once
#include <string>

// The short names the command line gives the four controls a render can
// change over time or sweep: mic, size, character, output.

// The effect parameter named `name`, or -1 for any other word.
int ControlIndexForName(const std::string& name);
// "mic, size, character, output", for messages.
const char* ControlNameList();
// The control's name as hosts and the editor show it ("Mic Placement").
std::string ControlDisplayName(int paramIndex);

// A whole-string decimal number; false on anything else (also nan and inf).
bool ReadDecimal(const std::string& text, double* out);
