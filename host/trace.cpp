/*
 * Records a run as a list of entries whose words lie end to end in one shared array, each entry
 * keeping its start and count. Names are stored once and referred to by index. Once an expected
 * trace is set, every added entry is compared with the one at the same position there, until the
 * first difference is reported. Entries become readable text only on request.
 */
#include "host/trace.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace zuno {
namespace {

using trace::WordText;
using Word = trace::Word;

std::string Arguments(const Word* w, size_t from, size_t to) {
  std::string text;
  for (size_t i = from; i < to; ++i) text += (i > from ? ", " : "") + WordText(w[i]);
  return text;
}

const char* RopName(Word rop) {
  switch (rop) {
    case 0x00CC0020:
      return "SRCCOPY";
    case 0x008800C6:
      return "SRCAND";
    case 0x00EE0086:
      return "SRCPAINT";
    case 0x00330008:
      return "NOTSRCCOPY";
    default:
      return "another operation";
  }
}

// Sixteen digits and the terminator fit in 24 characters. 255 gives 00000000000000ff.
std::string Hex(Word v) {
  char text[24];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
  return text;
}

const char* Side(Word which) {
  static constexpr const char* kSides[4] = {"left", "top", "width", "height"};
  return which >= 0 && which < 4 ? kSides[which] : "side ?";
}

}  // namespace

// Index 0 is the empty name, which Intern relies on.
Trace::Trace() {
  names_.emplace_back();
}

// The expected trace, its callback and the current tag stay, so the next entry is compared from
// position 0 again.
void Trace::Clear() {
  entries_.clear();
  words_.clear();
  names_.resize(1);
  boundaries_ = 0;
  differed_ = false;
}

// The pointer is borrowed and must outlive the comparison. Entries added earlier are not checked;
// null turns checking off.
void Trace::Expect(const Trace* expected, std::function<void(size_t)> onDifference) {
  expected_ = expected;
  onDifference_ = std::move(onDifference);
  differed_ = false;
}

uint16_t Trace::Intern(std::string_view name) {
  if (name.empty()) return 0;
  for (size_t i = 1; i < names_.size(); ++i) {
    if (names_[i] == name) return static_cast<uint16_t>(i);
  }
  // With 65535 names the next gets index 65535, the last that fits. After that, new names fall
  // back to 0 and read as empty.
  if (names_.size() > UINT16_MAX) return 0;
  names_.emplace_back(name);
  return static_cast<uint16_t>(names_.size() - 1);
}

void Trace::Add(Kind kind, uint16_t name, const Word* words, size_t count) {
  // The start is words_.size() before the insert, so the entry must be pushed first. `words` must
  // not point into words_.
  entries_.push_back(Entry{kind, name, tag_, boundaries_, static_cast<uint32_t>(words_.size()),
                           static_cast<uint32_t>(count)});
  words_.insert(words_.end(), words, words + count);
  if (expected_ == nullptr || differed_) return;
  const size_t i = entries_.size() - 1;
  // An entry past the end of the expected trace is a difference; a run that stops short triggers
  // nothing here.
  if (i < expected_->size() && Same(i, *expected_, i)) return;
  // Set before the callback, so entries added from inside it are not compared.
  differed_ = true;
  if (onDifference_) onDifference_(i);
}

// Names are compared as text, since each trace numbers its own. Equal counts are checked before
// the words are read.
bool Trace::Same(size_t i, const Trace& other, size_t j) const {
  const Entry& a = entries_[i];
  const Entry& b = other.entries_[j];
  return a.kind == b.kind && a.tag == b.tag && a.boundary == b.boundary && a.count == b.count &&
         Name(a) == other.Name(b) && std::equal(WordsOf(a), WordsOf(a) + a.count, other.WordsOf(b));
}

std::string Trace::Describe(size_t i) const {
  const Entry& e = entries_[i];
  return "[tag " + std::to_string(e.tag) + ", boundary " + std::to_string(e.boundary) + "] " +
         DescribeContent(i);
}

std::string Trace::DescribeContent(size_t i) const {
  const Entry& e = entries_[i];
  const Word* w = WordsOf(e);
  // Words an entry lacks read as 0, so a short entry can still be described.
  const auto word = [&](size_t k) { return k < e.count ? w[k] : Word{0}; };
  switch (e.kind) {
    case Kind::kEvent:
      return "event " + Name(e) + "(" + Arguments(w, 0, e.count) + ")";
    case Kind::kCopy:
      return "copy to " + WordText(word(0)) + ": " + std::to_string(word(3)) + " x " +
             std::to_string(word(4)) + " at (" + std::to_string(word(1)) + ", " +
             std::to_string(word(2)) + ") from (" + std::to_string(word(5)) + ", " +
             std::to_string(word(6)) + "), " + RopName(word(7));
    case Kind::kPixels:
      return "pixels of " + WordText(word(0)) + " in (" + std::to_string(word(1)) + ", " +
             std::to_string(word(2)) + ")-(" + std::to_string(word(3)) + ", " +
             std::to_string(word(4)) + "): checksum " + Hex(word(5));
    // The words are pairs of object and use count, and a negative count means gone. An unpaired
    // last word is ignored.
    case Kind::kUses: {
      std::string text = "uses:";
      for (size_t k = 0; k + 1 < e.count; k += 2) {
        text += " " + WordText(w[k]) + "=" + (w[k + 1] < 0 ? "gone" : std::to_string(w[k + 1]));
      }
      return text;
    }
    case Kind::kResult:
      return "result " + WordText(word(0)) + "." + Name(e) + " = " + WordText(word(1));
    case Kind::kBounds:
      return "bounds of " + WordText(word(0)) + ": " + Side(word(1)) + " = " +
             std::to_string(word(2));
  }
  return "?";
}

}  // namespace zuno
