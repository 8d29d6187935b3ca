// torva-snapshot: the TORVA editor drawn off-screen, for looking at it and
// trying gestures without a host.
#include <iostream>

#include "tools/common/ToolMain.h"
#include "tools/torva-snapshot/Snapshot.h"

int main(int argc, char** argv) {
  return RunTool("torva-snapshot", [&] {
    SnapshotOptions options;
    const int early = ParseSnapshotOptions(argc, argv, &options);
    if (early >= 0) return early;
    std::cout << TakeSnapshot(options);
    return 0;
  });
}
