#include "platform/aead/poly1305.h"

#include <cstring>

namespace tavan::aead {

void Poly1305::update(const std::uint8_t* data, std::size_t len) {
  blocks(data, len / 16);
  if (len % 16) {
    std::uint8_t last[16] = {};
    std::memcpy(last, data + len / 16 * 16, len % 16);
    blocks(last, 1);
  }
}

}  // namespace tavan::aead
