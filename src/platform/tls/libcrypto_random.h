#pragma once
#include <cstdint>
#include <span>

namespace tavan::tls {

// Makes fill the source of every random byte libcrypto draws (key generation, signature
// nonces, blinding), so that a failure of the program's random source ends the program the one
// way it documents, wherever the draw happens. initCrypto routes to randomFill before anything
// else; a test may route elsewhere afterwards. False if libcrypto refused the method.
using FillFn = void (*)(std::span<std::uint8_t> out);
bool routeLibcryptoRandom(FillFn fill);

}  // namespace tavan::tls
