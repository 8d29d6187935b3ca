// On Windows the images are the module's own resources (TorvaImages.rc),
// found through its handle: nothing to register.
#include "effect/resources/TorvaImages.h"

void RegisterTorvaImages() {}
