#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

namespace tavan {

// A byte buffer with a length and a capacity whose growth never initialises the new bytes:
// a seal that appends into spare capacity writes in place and allocates nothing.
class Buffer {
 public:
  Buffer() = default;
  explicit Buffer(std::size_t capacity) : data_(new std::uint8_t[capacity]), capacity_(capacity) {}

  std::uint8_t* data() { return data_.get(); }
  const std::uint8_t* data() const { return data_.get(); }
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  std::span<const std::uint8_t> view() const { return {data_.get(), size_}; }
  void clear() { size_ = 0; }

  // Lengthens the buffer by n bytes and returns where they begin; reallocates, keeping the
  // contents, only when the spare capacity is short.
  std::uint8_t* extend(std::size_t n) {
    if (capacity_ - size_ < n) {
      std::size_t grown = capacity_ * 2 > size_ + n ? capacity_ * 2 : size_ + n;
      std::unique_ptr<std::uint8_t[]> bigger(new std::uint8_t[grown]);
      if (size_) std::memcpy(bigger.get(), data_.get(), size_);
      data_ = std::move(bigger);
      capacity_ = grown;
    }
    std::uint8_t* at = data_.get() + size_;
    size_ += n;
    return at;
  }

 private:
  std::unique_ptr<std::uint8_t[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace tavan
