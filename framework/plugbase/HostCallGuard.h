#pragma once
#include <new>

// The one error policy of every entry point a host calls, in every binding:
// the body runs inside GuardHostCall and nothing it throws unwinds into the
// host (a host built by another compiler, or in C, cannot catch it; most
// would crash). The host gets the entry's failure answer instead. Only
// allocation can throw in this code, and the state it touched is whole
// either way: every body changes live state only after its allocations.
//
// Any thread; adds no lock and nothing on the non-throwing path.

// Any exception: `failure`.
template <class Result, class Body>
Result GuardHostCall(Result failure, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return failure;
  }
}

// Memory exhausted: `outOfMemory`; any other exception: `failure`. For
// interfaces that tell the two apart.
template <class Result, class Body>
Result GuardHostCall(Result outOfMemory, Result failure, Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return outOfMemory;
  } catch (...) {
    return failure;
  }
}

// Entries with no answer: the failed call has no effect beyond what the
// body finished.
template <class Body>
void GuardHostCall(Body&& body) noexcept {
  try {
    body();
  } catch (...) {
  }
}
