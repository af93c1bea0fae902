#include "json.h"

#include <cstdlib>

namespace tavan::testing {
namespace {

class Parser {
 public:
  explicit Parser(std::string_view text) : s_(text) {}

  bool value(Json& out, int depth) {
    if (depth > 64) return false;
    skipSpace();
    if (pos_ >= s_.size()) return false;
    const char c = s_[pos_];
    if (c == '{') return object(out, depth);
    if (c == '[') return array(out, depth);
    if (c == '"') {
      out.kind = Json::Kind::string;
      return string(out.text);
    }
    if (word("true")) return out.kind = Json::Kind::boolean, out.boolean = true, true;
    if (word("false")) return out.kind = Json::Kind::boolean, out.boolean = false, true;
    if (word("null")) return out.kind = Json::Kind::null, true;
    return number(out);
  }

  bool atEnd() {
    skipSpace();
    return pos_ == s_.size();
  }

 private:
  void skipSpace() {
    while (pos_ < s_.size() &&
           (s_[pos_] == ' ' || s_[pos_] == '\n' || s_[pos_] == '\r' || s_[pos_] == '\t')) {
      ++pos_;
    }
  }

  bool word(std::string_view w) {
    if (s_.substr(pos_, w.size()) != w) return false;
    pos_ += w.size();
    return true;
  }

  bool take(char c) {
    skipSpace();
    if (pos_ < s_.size() && s_[pos_] == c) return ++pos_, true;
    return false;
  }

  bool object(Json& out, int depth) {
    out.kind = Json::Kind::object;
    ++pos_;
    if (take('}')) return true;
    do {
      skipSpace();
      std::string key;
      if (!string(key) || !take(':')) return false;
      Json v;
      if (!value(v, depth + 1)) return false;
      out.members.emplace_back(std::move(key), std::move(v));
    } while (take(','));
    return take('}');
  }

  bool array(Json& out, int depth) {
    out.kind = Json::Kind::array;
    ++pos_;
    if (take(']')) return true;
    do {
      Json v;
      if (!value(v, depth + 1)) return false;
      out.items.push_back(std::move(v));
    } while (take(','));
    return take(']');
  }

  // Escapes other than \uXXXX are kept as their character; \uXXXX becomes UTF-8 (surrogate
  // pairs are not joined: the test files need none).
  bool string(std::string& out) {
    if (pos_ >= s_.size() || s_[pos_] != '"') return false;
    ++pos_;
    while (pos_ < s_.size()) {
      const char c = s_[pos_++];
      if (c == '"') return true;
      if (c != '\\') {
        out.push_back(c);
        continue;
      }
      if (pos_ >= s_.size()) return false;
      const char e = s_[pos_++];
      switch (e) {
        case 'n':
          out.push_back('\n');
          break;
        case 't':
          out.push_back('\t');
          break;
        case 'r':
          out.push_back('\r');
          break;
        case 'b':
          out.push_back('\b');
          break;
        case 'f':
          out.push_back('\f');
          break;
        case 'u': {
          if (pos_ + 4 > s_.size()) return false;
          const std::string hex(s_.substr(pos_, 4));
          char* end = nullptr;
          const unsigned long cp = std::strtoul(hex.c_str(), &end, 16);
          if (end != hex.c_str() + 4) return false;
          pos_ += 4;
          appendUtf8(out, cp);
          break;
        }
        default:
          out.push_back(e);
      }
    }
    return false;
  }

  static void appendUtf8(std::string& out, unsigned long cp) {
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xc0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
    } else {
      out.push_back(static_cast<char>(0xe0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
    }
  }

  bool number(Json& out) {
    const std::size_t start = pos_;
    while (pos_ < s_.size() &&
           (std::string_view("+-.eE0123456789").find(s_[pos_]) != std::string_view::npos)) {
      ++pos_;
    }
    if (pos_ == start) return false;
    const std::string digits(s_.substr(start, pos_ - start));
    char* end = nullptr;
    out.kind = Json::Kind::number;
    out.number = std::strtod(digits.c_str(), &end);
    return end == digits.c_str() + digits.size();
  }

  std::string_view s_;
  std::size_t pos_ = 0;
};

}  // namespace

const Json* Json::find(std::string_view key) const {
  for (const auto& [k, v] : members) {
    if (k == key) return &v;
  }
  return nullptr;
}

std::string Json::string(std::string_view key) const {
  const Json* v = find(key);
  return v != nullptr && v->kind == Kind::string ? v->text : std::string();
}

std::optional<Json> parseJson(std::string_view text) {
  Parser p(text);
  Json root;
  if (!p.value(root, 0) || !p.atEnd()) return std::nullopt;
  return root;
}

}  // namespace tavan::testing
