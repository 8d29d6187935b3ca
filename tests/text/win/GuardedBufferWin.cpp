/*
 * Commits pages, makes the last one no-access and copies the bytes to end flush against it, so
 * reading one byte past them faults.
 */
#include <windows.h>

#include <cstring>

#include "tests/text/GuardedBuffer.h"

GuardedBuffer::GuardedBuffer(const char* bytes, std::size_t length) {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  const std::size_t page = info.dwPageSize;
  const std::size_t dataPages = (length + page - 1) / page + 1;
  mSize = (dataPages + 1) * page;
  void* base = VirtualAlloc(nullptr, mSize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (!base) return;
  mBase = base;
  char* guard = static_cast<char*>(base) + dataPages * page;
  DWORD old = 0;
  // A failure leaves mData null, so Ok() is false; mBase is already set, so the destructor still
  // frees the pages.
  if (!VirtualProtect(guard, page, PAGE_NOACCESS, &old)) return;
  char* data = guard - length;
  std::memcpy(data, bytes, length);
  mData = data;
}

GuardedBuffer::~GuardedBuffer() {
  if (mBase) VirtualFree(mBase, 0, MEM_RELEASE);
}
