#pragma once
#include "measurement.h"
#include "platform/aead/aead.h"

namespace tavan {

// Seals 16 KiB records with one AEAD, in batches between clock readings, for duration.
Measurement seal(const aead::Aead& cipher, Nanos duration = testDuration);

}  // namespace tavan
