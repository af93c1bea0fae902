#pragma once
#include "platform/result.h"

namespace tavan {

// Binds the calling thread (the program's only one) to a single processor of those it may use,
// so that the kernel's work for it (the loopback's among it) stays on that processor too.
Status confineToOneProcessor();

}  // namespace tavan
