#pragma once
#include <string>

// A virtual X server of the test program's own, so that editor tests never
// depend on (or disturb) whatever display the machine has. Started on first
// use with a 24-bit screen and kept until the program ends; DISPLAY points at
// it from then on, for the modules' own connections too.
class XvfbServer {
 public:
  // The shared server; its display name is empty when Xvfb could not start.
  static const XvfbServer& Shared();
  const std::string& DisplayName() const { return name_; }
  ~XvfbServer();

 private:
  XvfbServer();
  int pid_ = -1;
  std::string name_;
};
