#pragma once

#include <cstddef>

// Bytes placed so that the first byte after them is on a page that cannot be
// read: reading past the given length faults at once.
class GuardedBuffer {
 public:
  GuardedBuffer(const char* bytes, std::size_t length);
  ~GuardedBuffer();
  GuardedBuffer(const GuardedBuffer&) = delete;
  GuardedBuffer& operator=(const GuardedBuffer&) = delete;

  const char* Data() const { return mData; }
  bool Ok() const { return mData != nullptr; }

 private:
  void* mBase = nullptr;
  std::size_t mSize = 0;
  const char* mData = nullptr;
};
