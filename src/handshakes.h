#pragma once
#include "measurement.h"

namespace tavan {

// Full TLS 1.3 handshakes per unit of time with this process playing both ends over loopback:
// X25519MLKEM768, TLS_CHACHA20_POLY1305_SHA256, ECDSA P-256. The neutral result when the key,
// the certificate or the listener cannot be made. Prints nothing.
HandshakeResult handshakes(Nanos duration = testDuration);

}  // namespace tavan
