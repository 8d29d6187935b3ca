/*
 * Starts one Xvfb child process per test program and points DISPLAY at it. Shared builds the
 * server in a function-local static on first call, and later calls reuse it. The constructor
 * learns the display number that Xvfb writes to a pipe, and the destructor stops the child at
 * program exit.
 */
#include "tests/common/x11/XvfbServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

const XvfbServer& XvfbServer::Shared() {
  static const XvfbServer server;
  return server;
}

XvfbServer::XvfbServer() {
  int fds[2];
  if (pipe(fds) != 0) return;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    // Xvfb picks a free display number and writes it to the descriptor.
    const std::string fd = std::to_string(fds[1]);
    const int devnull = open("/dev/null", O_WRONLY);
    // Xvfb's diagnostics go to /dev/null, not into the test output.
    if (devnull >= 0) dup2(devnull, 2);
    // Wide enough for the editor at scale 2 (1404 x 872).
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1024x24", "-nolisten",
           "tcp", "-noreset", static_cast<char*>(nullptr));
    // This line is reached only when exec fails; _exit leaves the forked copy's static destructors
    // and atexit handlers unrun.
    _exit(127);
  }
  // With the parent's write end closed, read sees end-of-file if Xvfb dies without writing, which
  // ends the loop below.
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return;
  }
  pid_ = pid;
  std::string number;
  pollfd wait{fds[0], POLLIN, 0};
  char c;
  while (poll(&wait, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) return;
  name_ = ":" + number;
  setenv("DISPLAY", name_.c_str(), 1);
}

XvfbServer::~XvfbServer() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}
