#include "platform/mlkem/keccak.h"

#include <cstring>

namespace tavan::keccak {

template <std::size_t Rate, std::uint8_t Pad>
void Sponge<Rate, Pad>::absorb(std::span<const std::uint8_t> in) {
  const std::uint8_t* p = in.data();
  std::size_t left = in.size();
  if (used_ > 0) {
    const std::size_t take = left < Rate - used_ ? left : Rate - used_;
    std::memcpy(buffer_ + used_, p, take);
    used_ += take, p += take, left -= take;
    if (used_ < Rate) return;
    xorBlock(state_, buffer_, Rate / 8);
    permute(state_);
    used_ = 0;
  }
  for (; left >= Rate; p += Rate, left -= Rate) {  // whole blocks straight from the input
    xorBlock(state_, p, Rate / 8);
    permute(state_);
  }
  if (left > 0) std::memcpy(buffer_, p, left);
  used_ = left;
}

template <std::size_t Rate, std::uint8_t Pad>
void Sponge<Rate, Pad>::finish() {
  std::memset(buffer_ + used_, 0, Rate - used_);
  buffer_[used_] ^= Pad;
  buffer_[Rate - 1] ^= 0x80;
  xorBlock(state_, buffer_, Rate / 8);
  used_ = Rate;  // the permutation that makes the first output block is still to come
  squeezing_ = true;
}

template <std::size_t Rate, std::uint8_t Pad>
void Sponge<Rate, Pad>::squeeze(std::span<std::uint8_t> out) {
  if (!squeezing_) finish();
  std::uint8_t* p = out.data();
  std::size_t left = out.size();
  while (left > 0) {
    if (used_ == Rate) {
      permute(state_);
      if (left >= Rate) {  // whole blocks straight into the output
        extractBlock(state_, p, Rate / 8);
        p += Rate, left -= Rate;
        continue;
      }
      extractBlock(state_, buffer_, Rate / 8);
      used_ = 0;
    }
    const std::size_t take = left < Rate - used_ ? left : Rate - used_;
    std::memcpy(p, buffer_ + used_, take);
    used_ += take, p += take, left -= take;
  }
}

template class Sponge<168, 0x1f>;
template class Sponge<136, 0x1f>;
template class Sponge<136, 0x06>;
template class Sponge<72, 0x06>;

void sha3_256(std::span<const std::uint8_t> in, std::uint8_t out[32]) {
  Sha3_256 h;
  h.absorb(in);
  h.squeeze({out, 32});
}

void sha3_512(std::span<const std::uint8_t> in, std::uint8_t out[64]) {
  Sha3_512 h;
  h.absorb(in);
  h.squeeze({out, 64});
}

}  // namespace tavan::keccak
