#pragma once
#include <utility>

#include "framework/plugbase/HostCallGuard.h"
#include "framework/vst3/Vst3Base.h"

namespace vst3 {

// The binding's form of the one host-call error policy (HostCallGuard.h): a
// body that runs out of memory answers kOutOfMemory, any other exception
// kInternalError. Any thread; adds no lock.
template <class Body>
tresult GuardVst3Call(Body&& body) noexcept {
  return GuardHostCall(kOutOfMemory, kInternalError, std::forward<Body>(body));
}

}  // namespace vst3
