// Declaration texts in the host language: Name[(p as Type, ...)][ as Type]. "as" is
// case-insensitive, as are all names; the parentheses may be empty or left out.
#include <cctype>
#include <string>
#include <string_view>

#include "host/host_impl.h"

namespace zuno {
namespace {

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  void SkipSpace() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  }
  bool AtEnd() {
    SkipSpace();
    return pos_ >= text_.size();
  }
  bool Take(char c) {
    SkipSpace();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  // An identifier: a letter or underscore, then letters, digits or underscores.
  bool Name(std::string* out) {
    SkipSpace();
    const size_t start = pos_;
    if (pos_ >= text_.size() || !(std::isalpha(Byte(pos_)) || text_[pos_] == '_')) return false;
    while (pos_ < text_.size() && (std::isalnum(Byte(pos_)) || text_[pos_] == '_')) ++pos_;
    *out = std::string(text_.substr(start, pos_ - start));
    return true;
  }
  // " as Type": the keyword and the type name.
  bool AsType(std::string* type) {
    std::string word;
    return Name(&word) && SameName(word, "as") && Name(type);
  }

 private:
  unsigned char Byte(size_t i) const { return static_cast<unsigned char>(text_[i]); }
  std::string_view text_;
  size_t pos_ = 0;
};

bool ParseParams(Reader& in, Signature* out) {
  if (in.Take(')')) return true;
  do {
    Param p;
    if (!in.Name(&p.name) || !in.AsType(&p.type)) return false;
    out->params.push_back(std::move(p));
  } while (in.Take(','));
  return in.Take(')');
}

}  // namespace

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

bool ParseDeclaration(std::string_view text, Signature* out) {
  Signature s;
  Reader in(text);
  if (!in.Name(&s.name)) return false;
  if (in.Take('(') && !ParseParams(in, &s)) return false;
  if (!in.AtEnd() && !in.AsType(&s.result)) return false;
  if (!in.AtEnd()) return false;
  *out = std::move(s);
  return true;
}

}  // namespace zuno
