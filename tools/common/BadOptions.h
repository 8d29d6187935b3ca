#pragma once
#include <string>

namespace CLI {
class ParseError;
}

// Writes "<tool>: <message>" as exactly one line on stderr (line breaks in
// the message become spaces) and returns exit status 2, the status of bad
// input in every tool.
int ReportBadOptions(const char* tool, std::string message);

// The one-line form of a command-line parse error, with a pointer to --help.
std::string ParseErrorText(const CLI::ParseError& error);
