// Host objects and their use counts. Every instance, picture and graphics is a heap block of its
// own whose address is its reference; an object whose uses reach 0 is destroyed and its block
// freed for real, so that a plug-in that keeps using it trips the address sanitizer. The bytes
// around an instance's record hold a guard pattern that is checked when the instance goes.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "host/host_impl.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZUNO_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZUNO_ASAN 1
#endif
#endif
#ifdef ZUNO_ASAN
#include <sanitizer/asan_interface.h>
#define ZUNO_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define ZUNO_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define ZUNO_POISON(p, n) static_cast<void>((p), (n))
#define ZUNO_UNPOISON(p, n) static_cast<void>((p), (n))
#endif

namespace zuno {

std::string Host::Impl::Describe(Ref ref) const {
  if (ref == nullptr) return "null";
  if (const Object* o = Find(ref)) return "#" + std::to_string(o->id);
  const auto dead = deadIds.find(ref);
  if (dead != deadIds.end()) return "dead#" + std::to_string(dead->second.id);
  char text[32];
  std::snprintf(text, sizeof text, "?%p", static_cast<void*>(ref));
  return text;
}

std::string Host::Impl::DescribeGone(Ref ref) const {
  if (ref == nullptr || Find(ref) != nullptr) return Describe(ref);
  const auto dead = deadIds.find(ref);
  if (dead == deadIds.end()) return Describe(ref) + " (never a host object)";
  const DeadObject& d = dead->second;
  std::string what = d.kind == ObjectKind::kPicture    ? "a picture"
                     : d.kind == ObjectKind::kGraphics ? "a graphics"
                                                       : "a " + d.cls->info.name;
  switch (d.how) {
    case Gone::kReleased:
      what += " released by the program";
      break;
    case Gone::kWithWindow:
      what += " closed with its window";
      break;
    case Gone::kByPlugin:
      what += " whose last use the plug-in gave back";
      break;
    case Gone::kLastUse:
      what += " whose last use was given back";
      break;
  }
  return Describe(ref) + " (" + what + ")";
}

Object* Host::Impl::NewObject(ObjectKind kind, size_t dataOffset, size_t dataSize, ClassEntry* cls,
                              trace::Word identity) {
  auto o = std::make_unique<Object>();
  o->kind = kind;
  o->cls = cls;
  o->id = nextId++;
  o->identity = identity;
  o->dataOffset = dataOffset;
  o->blockSize = kind == ObjectKind::kInstance ? dataOffset + dataSize + kCanaryTail : kHandleBlock;
  o->block.reset(new uint8_t[o->blockSize]);
  std::memset(o->block.get(), kCanaryByte, o->blockSize);
  if (kind == ObjectKind::kInstance) std::memset(o->block.get() + dataOffset, 0, dataSize);
  o->ref = reinterpret_cast<Ref>(o->block.get());
  deadIds.erase(o->ref);  // the allocator may hand out a dead object's address again
  if (trace != nullptr) deadIdentities.erase(o->ref);
  Object* raw = o.get();
  refTable.Insert(RefTable::Entry{reinterpret_cast<uintptr_t>(raw->ref), raw, raw->id, 1,
                                  cls != nullptr ? cls->number : 0, kind});
  objects.emplace(raw->ref, std::move(o));
  UsesChanged(raw);
  return raw;
}

Object* Host::Impl::NewInstance(ClassEntry* cls, Maker maker, Window* window, Bounds bounds) {
  Object* o = NewObject(ObjectKind::kInstance, cls->info.dataOffset,
                        static_cast<size_t>(cls->info.dataSize), cls,
                        NextIdentity(ObjectKind::kInstance, maker));
  o->window = window;
  o->bounds = bounds;
  const Ref ref = o->ref;
  if (window != nullptr) window->controls_.push_back(ref);
  CallHook(o, cls->info.constructor, "constructor");
  return Find(ref);
}

bool Host::Impl::CheckCanary(const Object& o) {
  const size_t recordEnd = o.kind == ObjectKind::kInstance
                               ? o.dataOffset + static_cast<size_t>(o.cls->info.dataSize)
                               : 0;
  const uint8_t* b = o.block.get();
  size_t first = o.blockSize;
  for (size_t i = 0; i < o.blockSize; ++i) {
    const bool guard = o.kind != ObjectKind::kInstance || i < o.dataOffset || i >= recordEnd;
    if (guard && b[i] != kCanaryByte) {
      first = i;
      break;
    }
  }
  if (first == o.blockSize) return true;
  std::string where;
  if (o.kind != ObjectKind::kInstance) {
    where =
        "inside the host's " + std::string(o.kind == ObjectKind::kPicture ? "picture" : "graphics");
  } else if (first < o.dataOffset) {
    where = std::to_string(o.dataOffset - first) + " bytes before the record";
  } else {
    where = std::to_string(first - recordEnd) + " bytes after the record";
  }
  AddFault(FaultKind::kCanary, Describe(o.ref) + ": guard bytes overwritten " + where);
  return false;
}

void Host::Impl::AddUse(Ref ref) {
  if (RefTable::Entry* e = refTable.Lookup(ref)) {
    ++e->uses;
    UsesChanged(e->object);
  }
}

void Host::Impl::DropUse(Ref ref) {
  RefTable::Entry* e = refTable.Lookup(ref);
  if (e == nullptr) return;
  if (--e->uses <= 0) {
    Destroy(ref);
  } else {
    UsesChanged(e->object);
  }
}

void Host::Impl::Destroy(Ref ref) {
  RefTable::Entry* e = refTable.Lookup(ref);
  if (e == nullptr) return;
  Object* o = e->object;
  // A control that never went through a window's close is closed when it goes.
  if (o->kind == ObjectKind::kInstance && o->cls->info.control && !o->closed) {
    o->closed = true;
    e->uses = 1;
    UsesChanged(o);
    CallHook(o, o->cls->info.hooks[hook::kClose], "close");
    e = refTable.Lookup(ref);
    if (e == nullptr) return;
    o = e->object;
    if (--e->uses > 0) {  // the hook took uses of its own: it lives on
      UsesChanged(o);
      return;
    }
  }
  const Gone lastDrop = e->lastDrop;
  CheckCanary(*o);
  if (o->kind == ObjectKind::kPicture && o->descriptionLocks > 0) {
    AddFault(FaultKind::kDescriptionImbalance, Describe(ref) + " destroyed with " +
                                                   std::to_string(o->descriptionLocks) +
                                                   " description lock(s) not undone");
  }
  if (o->kind == ObjectKind::kGraphics && o->canvas && !o->canvas->SelectionIntact()) {
    AddFault(FaultKind::kContract,
             Describe(ref) + ": another bitmap was selected into the graphics' device context");
  }
  const auto held = std::remove(programRefs.begin(), programRefs.end(), ref);
  if (held != programRefs.end()) {
    // Only a use dropped by someone who did not have it can take the program's use away.
    AddFault(FaultKind::kUnlockBelowZero,
             Describe(ref) + " was destroyed while the program still held a use of it");
    programRefs.erase(held, programRefs.end());
  }
  for (auto& handler : o->handlers) RetireHandler(std::move(handler));
  if (trace != nullptr) TraceGone(o);
  const DeadObject dead{o->id, o->kind, o->cls, o->closedWithWindow ? Gone::kWithWindow : lastDrop};
  std::unique_ptr<Object> gone = std::move(objects.at(ref));
  refTable.Erase(ref);
  objects.erase(ref);
  deadIds[ref] = dead;
  // Two hosts that play one program in lockstep must find the same objects behind the same
  // references: the program holds on to references of dead objects and asks whether they live.
  if (trace != nullptr) Bury(std::move(gone->block), gone->blockSize);
  gone.reset();  // frees the block: later use of the reference is a use after free
}

void Host::Impl::Bury(std::unique_ptr<uint8_t[]> block, size_t size) {
  if (block == nullptr) return;
  ZUNO_POISON(block.get(), size);  // later use of the reference is still a use after free
  graves.push_back(Grave{std::move(block), size});
}

void Host::Impl::FreeGraves() {
  for (const Grave& grave : graves) ZUNO_UNPOISON(grave.block.get(), grave.size);
  graves.clear();
}

void Host::Impl::LockFault(Ref ref) {
  AddFault(FaultKind::kDeadRef, "ZUNOLockObject(" + Describe(ref) + ")");
}

void Host::Impl::UnlockFault(Ref ref) {
  const bool wasAlive = deadIds.count(ref) != 0;
  AddFault(wasAlive ? FaultKind::kUnlockBelowZero : FaultKind::kDeadRef,
           "ZUNOUnlockObject(" + Describe(ref) + ")" +
               (wasAlive ? ": its uses were already gone" : ": not a host object"));
}

void Host::Impl::AdoptProgramUse(Ref ref) {
  if (Find(ref) != nullptr) programRefs.push_back(ref);
}

void Host::Impl::ReleaseProgramUse(Ref ref) {
  const auto it = std::find(programRefs.rbegin(), programRefs.rend(), ref);
  if (it == programRefs.rend()) return;
  programRefs.erase(std::next(it).base());
  if (RefTable::Entry* e = refTable.Lookup(ref)) e->lastDrop = Gone::kReleased;
  DropUse(ref);
}

}  // namespace zuno
