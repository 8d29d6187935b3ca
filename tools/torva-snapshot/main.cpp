// torva-snapshot: the TORVA editor drawn off-screen, for looking at it and
// trying gestures without a host.
#include <iostream>
#include <new>

#include "tools/torva-render/RenderError.h"
#include "tools/torva-snapshot/Snapshot.h"

int main(int argc, char** argv) {
  SnapshotOptions options;
  const int early = ParseSnapshotOptions(argc, argv, &options);
  if (early >= 0) return early;
  try {
    std::cout << TakeSnapshot(options);
    return 0;
  } catch (const RenderFailure& e) {
    std::cerr << "torva-snapshot: " << e.what() << "\n";
    return 1;
  } catch (const std::bad_alloc&) {
    std::cerr << "torva-snapshot: out of memory\n";
    return 1;
  }
}
