#include "pix/PIX_TextLock.h"

std::recursive_mutex& PIX_TextLock() {
  // Never destroyed: fonts held by the process-wide font cache may still be
  // released while the module's statics go away.
  static std::recursive_mutex* lock = new std::recursive_mutex;
  return *lock;
}
