#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace tavan::tls {

using Bytes = std::span<const std::uint8_t>;

// A bounds-checked cursor over received bytes. Every read either succeeds whole or fails and
// leaves the cursor where it was; nothing reads past the end of the span.
class Reader {
 public:
  Reader() = default;
  explicit Reader(Bytes data) : data_(data) {}

  std::size_t size() const { return data_.size(); }
  bool empty() const { return data_.empty(); }
  Bytes rest() const { return data_; }

  bool u8(std::uint8_t& out) {
    if (data_.size() < 1) return false;
    out = data_[0];
    data_ = data_.subspan(1);
    return true;
  }
  bool u16(std::uint16_t& out) {
    std::uint64_t v;
    if (!number(2, v)) return false;
    out = static_cast<std::uint16_t>(v);
    return true;
  }
  bool u24(std::uint32_t& out) {
    std::uint64_t v;
    if (!number(3, v)) return false;
    out = static_cast<std::uint32_t>(v);
    return true;
  }
  bool bytes(std::size_t n, Bytes& out) {
    if (data_.size() < n) return false;
    out = data_.first(n);
    data_ = data_.subspan(n);
    return true;
  }
  bool skip(std::size_t n) {
    Bytes ignored;
    return bytes(n, ignored);
  }
  // A block preceded by its length in lengthBytes big-endian bytes (1 to 3).
  bool prefixed(std::size_t lengthBytes, Reader& out) {
    Reader saved = *this;
    std::uint64_t n;
    Bytes body;
    if (!number(lengthBytes, n) || !bytes(static_cast<std::size_t>(n), body)) {
      *this = saved;
      return false;
    }
    out = Reader(body);
    return true;
  }
  bool prefixed8(Reader& out) { return prefixed(1, out); }
  bool prefixed16(Reader& out) { return prefixed(2, out); }
  bool prefixed24(Reader& out) { return prefixed(3, out); }

 private:
  bool number(std::size_t n, std::uint64_t& out) {
    if (data_.size() < n) return false;
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i) v = v << 8 | data_[i];
    data_ = data_.subspan(n);
    out = v;
    return true;
  }

  Bytes data_;
};

}  // namespace tavan::tls
