#pragma once
#include <optional>
#include <string>
#include <utility>

namespace tavan {

// The error side of a Result: a one-line text such as
// "dial tcp 127.0.0.1:41234: connect: connection refused".
struct Failure {
  std::string text;
};

// A value or the text of why there is none.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}
  Result(Failure failure) : error_(std::move(failure.text)) {}

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  const std::string& error() const { return error_; }

  T& value() & { return *value_; }
  T&& value() && { return std::move(*value_); }
  T& operator*() & { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }

 private:
  std::optional<T> value_;
  std::string error_;
};

}  // namespace tavan
