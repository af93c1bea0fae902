#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A small JSON reader, enough for the Wycheproof files: a tree of values.
namespace tavan::testing {

struct Json {
  enum class Kind { null, boolean, number, string, array, object };
  Kind kind = Kind::null;
  bool boolean = false;
  double number = 0;
  std::string text;                                   // a string's value
  std::vector<Json> items;                            // an array's elements
  std::vector<std::pair<std::string, Json>> members;  // an object's members, in order

  // The member named key of an object, or nullptr.
  const Json* find(std::string_view key) const;
  // The text of the string member key, or "" when there is none.
  std::string string(std::string_view key) const;
};

// The value of the whole text, or nothing if it is not exactly one JSON value.
std::optional<Json> parseJson(std::string_view text);

}  // namespace tavan::testing
