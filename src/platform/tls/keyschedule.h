#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/tls/crypto.h"
#include "platform/tls/suites.h"

namespace tavan::tls {

// A secret of the key schedule; its size is the suite's hash size.
struct Secret {
  std::array<std::uint8_t, maxHashSize> bytes{};
  std::size_t size = 0;
  Bytes view() const { return {bytes.data(), size}; }
};

// HKDF-Expand-Label (RFC 8446, 7.1) for outputs up to 255 hash blocks, labels of the engine's
// own (at most 249 bytes) and contexts of at most 255 bytes, as the wire format allows.
void expandLabel(HashKind kind, Bytes secret, std::string_view label, Bytes context,
                 std::uint8_t* out, std::size_t length);
// The same with the secret made into an HMAC key once, for several labels.
void expandLabel(const HmacKey& secret, std::string_view label, Bytes context, std::uint8_t* out,
                 std::size_t length);

// The TLS 1.3 key schedule without PSK: early secret from zeros, handshake secret from the
// shared secret, master secret; traffic secrets from transcript hashes.
class KeySchedule {
 public:
  explicit KeySchedule(HashKind kind) : kind_(kind) {}

  // Moves from the early secret to the handshake secret with the key exchange's output.
  void handshake(Bytes sharedSecret);
  // Moves from the handshake secret to the master secret.
  void master();
  // Derive-Secret(current, label, transcriptHash).
  Secret derive(std::string_view label, Bytes transcriptHash) const;

 private:
  void set(const Secret& secret);

  HashKind kind_;
  std::optional<HmacKey> current_;  // the current secret as an HMAC key
};

// The Finished MAC of a traffic secret over a transcript hash.
void finishedMac(HashKind kind, const Secret& trafficSecret, Bytes transcriptHash,
                 std::uint8_t* out);

}  // namespace tavan::tls
