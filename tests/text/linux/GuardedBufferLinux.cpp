/*
 * Maps anonymous pages, makes the last one unreadable and copies the bytes so they end exactly
 * where it begins.
 */
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include "tests/text/GuardedBuffer.h"

GuardedBuffer::GuardedBuffer(const char* bytes, std::size_t length) {
  const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
  // Length 5000 with 4096-byte pages gives 3 data pages; mSize then adds the guard page.
  const std::size_t dataPages = (length + page - 1) / page + 1;
  mSize = (dataPages + 1) * page;
  void* base = mmap(nullptr, mSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (base == MAP_FAILED) return;
  mBase = base;
  char* guard = static_cast<char*>(base) + dataPages * page;
  if (mprotect(guard, page, PROT_NONE) != 0) return;
  char* data = guard - length;
  std::memcpy(data, bytes, length);
  mData = data;
}

GuardedBuffer::~GuardedBuffer() {
  if (mBase) munmap(mBase, mSize);
}
