#pragma once
#include <string>

namespace tavan {

// Binds the calling thread (the program's only one) to a single processor of those it may use,
// so that every figure afterwards is a one-processor figure. Returns an error text, empty on
// success.
std::string confineToOneProcessor();

}  // namespace tavan
