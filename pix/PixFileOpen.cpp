#include "pix/PixFileOpen.h"

#include <sys/types.h>

// Elsewhere than Windows the C library takes UTF-8 paths as they are.
std::FILE* PIX_OpenFileForReading(const char* path) { return std::fopen(path, "rb"); }

long long PIX_FileLength(std::FILE* file) {
  if (fseeko(file, 0, SEEK_END) != 0) return -1;
  const off_t length = ftello(file);
  if (fseeko(file, 0, SEEK_SET) != 0) return -1;
  return static_cast<long long>(length);
}
