#pragma once
#include <type_traits>
#include <utility>

namespace tavan::aead {

// Calls f(std::integral_constant<int, i>{}) for i = 0 .. n-1, unrolled at compile time, so that
// every index into a small array is a constant and the array can live in registers.
template <typename F, int... i>
[[gnu::always_inline]] inline void unrolled(F&& f, std::integer_sequence<int, i...>) {
  (f(std::integral_constant<int, i>{}), ...);
}

template <int n, typename F>
[[gnu::always_inline]] inline void unrolled(F&& f) {
  unrolled(f, std::make_integer_sequence<int, n>{});
}

}  // namespace tavan::aead
