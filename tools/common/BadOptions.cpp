/*
 * Turns command-line errors into the tools' one stderr line: ParseErrorText builds the text, and
 * ReportBadOptions flattens it, prints it and returns 2.
 */
#include "tools/common/BadOptions.h"

#include <CLI/CLI.hpp>

#include <iostream>

int ReportBadOptions(const char* tool, std::string message) {
  for (char& c : message) {
    if (c == '\n') c = ' ';
  }
  while (!message.empty() && message.back() == ' ') message.pop_back();
  std::cerr << tool << ": " << message << "\n";
  return 2;
}

std::string ParseErrorText(const CLI::ParseError& error) {
  std::string message = error.what();
  // Empty what() text falls back to the error's name.
  if (message.empty()) message = error.get_name();
  // CLI11 may format several lines; the tools report one.
  while (!message.empty() && (message.back() == ' ' || message.back() == '\n')) {
    message.pop_back();
  }
  return message + " (see --help)";
}
