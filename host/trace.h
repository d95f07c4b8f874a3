// A trace: what a host program can see of a plug-in, in the order it happens, so that two plug-ins
// playing one program can be compared entry by entry. A Host records into the Trace named by
// Options::trace (the program owns it, so that it outlives the host):
//   - every event the plug-in raises: its name, the instance and the arguments;
//   - every copy onto a window (a BitBlt into a window's device context): window, destination
//     rectangle, source position and raster operation;
//   - the window's pixels: at every boundary, a checksum of the part of each window that copies
//     wrote since the last boundary;
//   - use counts: at every boundary, the objects whose uses changed since the last one;
//   - the value of every Get and every method result the program asked for;
//   - every change of a control's bounds made by the plug-in (ctlPosSetter).
// A boundary is where program code takes over: before every event handler and every posted
// action runs, and when a call of the program into the plug-in returns to it. Objects, windows and
// values are trace words (trace_identity.h). Each entry also carries the program's tag at the time
// (SetTag: the fuzz harness gives the number of its action) and the count of boundaries before it.
//
// Tracing costs the host nothing while Options::trace is null.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "host/trace_identity.h"

namespace zuno {

class Trace {
 public:
  using Word = trace::Word;

  enum class Kind : uint8_t {
    kEvent,   // name: the event; words: the instance, then each argument
    kCopy,    // words: window, x, y, width, height, source x, source y, raster operation
    kPixels,  // words: window, left, top, right, bottom, checksum of that rectangle
    kUses,    // words: pairs of object and use count (-1: gone), in word order
    kResult,  // name: the property or method; words: the receiver, the value
    kBounds,  // words: the control, which (0 left, 1 top, 2 width, 3 height), the value
  };

  struct Entry {
    Kind kind;
    uint16_t name;  // index into the names; 0 for none
    int32_t tag;
    uint32_t boundary;  // boundaries before this entry
    uint32_t first;     // its words: [first, first + count)
    uint32_t count;
  };

  Trace();

  // ---- For the program ----
  void SetTag(int32_t tag) { tag_ = tag; }
  int32_t tag() const { return tag_; }
  void Clear();  // entries, names and boundaries; the tag and the expectation stay

  // Compares every entry with `expected`'s entry of the same index as it is added, and calls
  // `onDifference(index)` at the first one that differs (an entry beyond the expected ones
  // differs too). Null stops it.
  void Expect(const Trace* expected, std::function<void(size_t index)> onDifference);

  size_t size() const { return entries_.size(); }
  const Entry& operator[](size_t i) const { return entries_[i]; }
  const Word* WordsOf(const Entry& e) const { return words_.data() + e.first; }
  const std::string& Name(const Entry& e) const { return names_[e.name]; }
  uint32_t boundaries() const { return boundaries_; }

  // Whether entry i here and entry j of `other` say the same, tag and boundary included.
  bool Same(size_t i, const Trace& other, size_t j) const;
  // "[tag 37, boundary 210] event Collision(p4, i2, i3)"
  std::string Describe(size_t i) const;
  std::string DescribeContent(size_t i) const;  // the same without the tag and boundary

  // ---- For the host ----
  uint16_t Intern(std::string_view name);  // 0 for an empty name
  void Add(Kind kind, uint16_t name, const Word* words, size_t count);
  void Add(Kind kind, uint16_t name, std::initializer_list<Word> words) {
    Add(kind, name, words.begin(), words.size());
  }
  void Boundary() { ++boundaries_; }

 private:
  std::vector<Entry> entries_;
  std::vector<Word> words_;
  std::vector<std::string> names_;
  int32_t tag_ = 0;
  uint32_t boundaries_ = 0;
  const Trace* expected_ = nullptr;
  std::function<void(size_t)> onDifference_;
  bool differed_ = false;
};

}  // namespace zuno
