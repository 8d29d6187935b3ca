#pragma once
#include <functional>

// The one body of every tool's main: runs `body` and turns what escapes it
// into the tools' exit statuses, with one line "<tool>: <reason>" on stderr:
// BadInput 2, RenderFailure 1, running out of memory 1. Whatever `body`
// returns is the status otherwise. Main thread.
int RunTool(const char* tool, const std::function<int()>& body);
