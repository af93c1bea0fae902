#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tavan::test {

// Just enough JSON for the test vector files: objects, arrays, strings, numbers, true, false
// and null. Numbers are kept as their text.
struct Json {
  enum class Kind { null, boolean, number, string, array, object };
  Kind kind = Kind::null;
  bool boolean = false;
  std::string text;  // a string's value, or a number as written
  std::vector<Json> items;
  std::map<std::string, Json, std::less<>> members;

  // The member called name; a null value when there is none.
  const Json& operator[](std::string_view name) const;
  int asInt() const { return std::stoi(text); }
};

// Parses a whole document; on malformed input sets error and returns a null value.
Json parseJson(std::string_view input, std::string& error);

// Reads and parses a file; on failure sets error.
Json readJsonFile(const std::string& path, std::string& error);

}  // namespace tavan::test
