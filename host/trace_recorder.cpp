// Recording the trace (host/trace.h): the names of objects, the events, the copies onto windows
// (through the stand-in's BitBlt observer), the results and bounds, and what each boundary adds:
// checksums of the window parts written since the last boundary and the use counts that changed.
// The host calls these only while a trace is set.
#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "host/host_impl.h"

namespace zuno {
namespace {

using trace::Space;
using Word = trace::Word;

void ObserveBlit(HDC dest, int x, int y, int cx, int cy, HDC, int x1, int y1, DWORD rop,
                 void* context) {
  static_cast<Host::Impl*>(context)->TraceCopy(dest, x, y, cx, cy, x1, y1, rop);
}

// Takes a sum made in 64 bits, so that an edge beyond the 32-bit range stops at its limit instead
// of overflowing.
int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

// The observer keeps a bare pointer to this Impl, so StopTrace has to run before the Impl goes
// away.
void Host::Impl::StartTrace() {
  trace = options.trace;
  StandinSetBlitObserver(&ObserveBlit, this);
}

// Use changes queued since the last boundary are dropped, not recorded. The flags are cleared
// along with the list, because usesQueued must tell whether an object is in usesChanged.
void Host::Impl::StopTrace() {
  if (trace == nullptr) return;
  StandinSetBlitObserver(nullptr, nullptr);
  trace = nullptr;
  for (Object* o : usesChanged) o->usesQueued = false;
  usesChanged.clear();
  usesGone.clear();
}

// Counters are raised before use, so ordinals start at 1. All the program's objects share one
// counter whatever their kind: a picture made after two instances is p3. The plug-in's instances
// and pictures count apart.
Word Host::Impl::NextIdentity(ObjectKind kind, Maker maker) {
  if (maker == Maker::kProgram) return trace::Make(Space::kProgram, ++programMade);
  if (kind == ObjectKind::kInstance) {
    return trace::Make(Space::kPluginInstance, ++pluginInstancesMade);
  }
  return trace::Make(Space::kPluginPicture, ++pluginPicturesMade);
}

// Live objects are looked up first, so if a reference value is in use again it names the new
// object and not the dead one.
Word Host::Impl::WordOf(Ref ref) const {
  if (ref == nullptr) return trace::kNilWord;
  if (const Object* o = Find(ref)) return o->identity;
  const auto dead = deadIdentities.find(ref);
  return dead != deadIdentities.end() ? dead->second : trace::kUnknownWord;
}

Word Host::Impl::WordOf(const Value& v) const {
  switch (v.kind) {
    case Value::Kind::kInteger:
      return trace::IntegerWord(v.integer);
    case Value::Kind::kBoolean:
      return trace::BooleanWord(v.boolean);
    case Value::Kind::kRef:
      return WordOf(v.ref);
    default:
      return trace::kNilWord;
  }
}

// Has to run while the object still exists: usesChanged holds plain pointers that TraceBoundary
// follows, so the object must leave that list here. An object whose count never reached the trace
// leaves no -1 entry either. Its identity is kept, so that later entries can still name the dead
// reference.
void Host::Impl::TraceGone(Object* o) {
  if (o->usesQueued) {
    usesChanged.erase(std::find(usesChanged.begin(), usesChanged.end(), o));
    o->usesQueued = false;
  }
  if (o->tracedUses != Object::kNeverTraced) usesGone.push_back(o->identity);
  deadIdentities[o->ref] = o->identity;
}

void Host::Impl::TraceEvent(int slot, Ref instance, const Value* args, size_t count) {
  const size_t s = static_cast<size_t>(slot);
  if (eventNames.size() <= s) eventNames.resize(s + 1, 0);
  // A slot's name is interned at its first event and the index reused afterwards; 0 marks a slot
  // not yet interned.
  if (eventNames[s] == 0) {
    const EventSlot& e = eventSlots[s];
    eventNames[s] = trace->Intern(e.cls->info.events[e.event].signature.name);
  }
  std::array<Word, 1 + shapes::kMaxEventParams> words{WordOf(instance)};
  // The word array has a fixed size, so arguments beyond kMaxEventParams are left out of the
  // entry.
  const size_t n = std::min(count, shapes::kMaxEventParams);
  for (size_t i = 0; i < n; ++i) words[i + 1] = WordOf(args[i]);
  trace->Add(Trace::Kind::kEvent, eventNames[s], words.data(), n + 1);
}

// A copy to a device context that belongs to no window falls through the loop and leaves no entry.
void Host::Impl::TraceCopy(HDC dest, int x, int y, int cx, int cy, int x1, int y1, DWORD rop) {
  for (size_t i = 0; i < windows.size(); ++i) {
    const Window& w = *windows[i];
    if (std::static_pointer_cast<Canvas>(w.canvas_)->dc() != dest) continue;
    const Word window = trace::Make(Space::kWindow, i + 1);
    // The entry keeps the copy's arguments as given, while only the part clipped to the window
    // joins the region to be checksummed. A copy at 10, 20 of size 30 x 40 covers left 10, top 20,
    // right 40, bottom 60.
    trace->Add(Trace::Kind::kCopy, 0, {window, x, y, cx, cy, x1, y1, Word{rop}});
    const Region copied{x, y, Clamp32(int64_t{x} + cx), Clamp32(int64_t{y} + cy)};
    Region& written = windowTraces[i].written;
    written = Union(written, Clip(copied, w.width_, w.height_));
    return;
  }
}

void Host::Impl::TraceResult(Ref receiver, std::string_view name, const Value& v) {
  trace->Add(Trace::Kind::kResult, trace->Intern(name), {WordOf(receiver), WordOf(v)});
}

// EntryCtlPosSetter calls this before it checks the index, so a bad one is recorded too.
void Host::Impl::TraceBounds(Ref control, int32_t which, int32_t value) {
  trace->Add(Trace::Kind::kBounds, 0, {WordOf(control), which, value});
}

// Pixels come first, then use counts, and the boundary count goes up last, so that these entries
// still carry the number from before this boundary.
void Host::Impl::TraceBoundary() {
  for (size_t i = 0; i < windows.size(); ++i) {
    Region& written = windowTraces[i].written;
    if (written.empty()) continue;
    const pixels::Surface& s = std::static_pointer_cast<Canvas>(windows[i]->canvas_)->surface();
    const uint64_t sum = RegionChecksum(s, written);
    trace->Add(Trace::Kind::kPixels, 0,
               {trace::Make(Space::kWindow, i + 1), written.left, written.top, written.right,
                written.bottom, static_cast<Word>(sum)});
    // Emptied so that the next checksum covers only what later copies write.
    written = Region{};
  }
  if (!usesChanged.empty() || !usesGone.empty()) {
    std::vector<std::pair<Word, Word>> changes;
    for (Object* o : usesChanged) {
      o->usesQueued = false;
      const int uses = UsesOf(o->ref);
      // Only the net change counts: uses that went from 2 to 3 and back to 2 since the last
      // boundary leave no entry.
      if (uses == o->tracedUses) continue;
      changes.emplace_back(o->identity, uses);
      o->tracedUses = uses;
    }
    for (const Word gone : usesGone) changes.emplace_back(gone, -1);
    usesChanged.clear();
    usesGone.clear();
    if (!changes.empty()) {
      // Sorting by identity makes the entry independent of the order in which the objects were
      // queued.
      std::sort(changes.begin(), changes.end());
      std::vector<Word> words;
      words.reserve(2 * changes.size());
      for (const auto& [who, uses] : changes) {
        words.push_back(who);
        words.push_back(uses);
      }
      trace->Add(Trace::Kind::kUses, 0, words.data(), words.size());
    }
  }
  trace->Boundary();
}

}  // namespace zuno
