// Event handlers: C++ callables set per instance and event, handed to the plug-in as real C
// functions of the declared shape. Each event of the host has a slot; GetEventInstance answers
// with the slot's trampoline when the instance has a handler, and the trampoline brings the call
// back here. An instance keeps its handlers by the class's event index, so that raising an event
// costs a lookup of the instance and of each reference argument, and texts are only spelled for
// the log and for faults.
#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>
#include <string>

#include "host/host_impl.h"

namespace zuno {
namespace {

// The live instance and the index of its class's event of that name.
std::pair<Object*, size_t> FindEvent(const Host::Impl& host, Ref ref, std::string_view event) {
  Object* o = host.FindKind(ref, ObjectKind::kInstance);
  if (o == nullptr) {
    throw std::invalid_argument("event " + std::string(event) + ": " + host.DescribeGone(ref) +
                                " is not a live instance");
  }
  for (size_t i = 0; i < o->cls->info.events.size(); ++i) {
    if (SameName(o->cls->info.events[i].signature.name, event)) return {o, i};
  }
  throw std::invalid_argument(o->cls->info.name + " has no event " + std::string(event));
}

// Whether a reference argument is null or a live object of the declared type; `id` gets the
// object's serial number (0 for null and for values that are not references).
bool ArgumentFits(const Host::Impl& host, const TypeInfo& type, const Value& v, int* id) {
  *id = 0;
  if (type.kind == TypeKind::kInteger || type.kind == TypeKind::kBoolean) return true;
  if (v.ref == nullptr) return true;
  const RefTable::Entry* e = host.refTable.Lookup(v.ref);
  if (e == nullptr) return false;
  *id = e->id;
  if (type.kind == TypeKind::kPicture) return e->kind == ObjectKind::kPicture;
  if (type.kind == TypeKind::kGraphics) return e->kind == ObjectKind::kGraphics;
  return e->kind == ObjectKind::kInstance && e->cls == type.cls->number;
}

// "Collision(#2, #5, #6)": `describe(ref, i)` spells the instance (i = 0) and argument i.
template <typename Describe>
std::string EventText(const std::string& name, Ref instance, const Value* args, size_t count,
                      const Describe& describe) {
  std::string text = name + "(" + describe(instance, size_t{0});
  for (size_t i = 0; i < count; ++i) {
    const Value& v = args[i];
    text += ", ";
    text += v.kind == Value::Kind::kRef       ? describe(v.ref, i + 1)
            : v.kind == Value::Kind::kBoolean ? (v.boolean ? "true" : "false")
                                              : std::to_string(v.integer);
  }
  return text + ")";
}

std::string EventText(const Host::Impl& host, const std::string& name, Ref instance,
                      const Value* args, size_t count) {
  return EventText(name, instance, args, count,
                   [&host](Ref ref, size_t) { return host.Describe(ref); });
}

// The text as it was when the handler was called: the objects it was given may be gone since.
std::string ThrownText(const std::string& name, Ref instance, const Value* args, size_t count,
                       const std::array<int, 1 + shapes::kMaxEventParams>& ids) {
  return EventText(name, instance, args, count, [&ids](Ref ref, size_t i) {
    if (ref == nullptr) return std::string("null");
    return "#" + std::to_string(i < ids.size() ? ids[i] : 0);
  });
}

using Slot = Host::Impl::EventSlot;
constexpr size_t kNoHandler = ~size_t{0};

// An event that a control looks up only as it opens (blitfield's field sets up its collision test
// then), so that a handler set later is never raised.
bool LookedUpAtOpen(const ClassEntry& cls, size_t event) {
  return cls.info.control && SameName(cls.info.events[event].signature.name, "Collision");
}

[[gnu::cold, gnu::noinline]] void LogEvent(Host::Impl& host, const Slot& s, Ref instance,
                                           const Value* args, size_t count) {
  const std::string& name = s.cls->info.events[s.event].signature.name;
  host.eventLog.push_back(EventText(host, name, instance, args, count));
}

// An event the handler cannot be given: `which` 0 for the instance, i for argument i, or
// kNoHandler.
[[gnu::cold, gnu::noinline]] void EventFault(Host::Impl& host, const Slot& s, Ref instance,
                                             const Value* args, size_t count, size_t which) {
  const EventInfo& info = s.cls->info.events[s.event];
  const std::string text = "event " + EventText(host, info.signature.name, instance, args, count);
  if (which == 0) {
    host.AddFault(FaultKind::kDeadRef, text + ": the instance is not a live " + s.cls->info.name);
  } else if (which == kNoHandler) {
    host.AddFault(FaultKind::kContract, text + " raised, but the instance has no handler");
  } else {
    host.AddFault(FaultKind::kDeadRef, text + ": argument " + std::to_string(which) +
                                           " is not a live " +
                                           info.signature.params[which - 1].type);
  }
}

[[gnu::cold, gnu::noinline]] void TooDeep(Host::Impl& host, const Slot& s, Ref instance,
                                          const Value* args, size_t count) {
  host.RefuseNested("event " + EventText(host, s.cls->info.events[s.event].signature.name, instance,
                                         args, count));
}

[[gnu::cold, gnu::noinline]] void HandlerThrew(
    Host::Impl& host, const Slot& s, Ref instance, const Value* args, size_t count,
    const std::array<int, 1 + shapes::kMaxEventParams>& ids, const char* what) {
  const std::string& name = s.cls->info.events[s.event].signature.name;
  std::string text =
      "event " + ThrownText(name, instance, args, count, ids) + ": the handler threw";
  if (what != nullptr) text += std::string(": ") + what;
  host.AddFault(FaultKind::kHandlerThrew, std::move(text));
}

}  // namespace

void Host::Impl::RetireHandler(std::unique_ptr<detail::ArgsHandler> handler) {
  if (handler != nullptr && handlerDepth > 0) retiredHandlers.push_back(std::move(handler));
}

void Host::Impl::OnEvent(Ref ref, std::string_view event, detail::ArgsHandler handler) {
  const auto [o, index] = FindEvent(*this, ref, event);
  if (o->handlers.size() <= index) o->handlers.resize(index + 1);
  RetireHandler(std::move(o->handlers[index]));
  o->handlers[index] = std::make_unique<detail::ArgsHandler>(std::move(handler));
  const bool handledAtOpen = index < o->handledAtOpen.size() && o->handledAtOpen[index];
  if (o->opened && !handledAtOpen && LookedUpAtOpen(*o->cls, index)) {
    const int id = o->id;
    const size_t which = index;
    const auto same = [id, which](const LateHandler& l) { return l.id == id && l.event == which; };
    if (std::none_of(lateHandlers.begin(), lateHandlers.end(), same)) {
      lateHandlers.push_back(LateHandler{
          id, index, o->cls->info.events[index].signature.name + " handler of " + Describe(ref)});
    }
  }
}

void Host::Impl::NoteOpening(Object* control) {
  control->handledAtOpen.assign(control->handlers.size(), false);
  for (size_t i = 0; i < control->handlers.size(); ++i) {
    control->handledAtOpen[i] = control->handlers[i] != nullptr;
  }
}

void Host::Impl::WarnLateHandlers() {
  for (const LateHandler& l : lateHandlers) {
    AddWarning(l.text +
               " set after the field opened: never raised (the field sets up its collision test "
               "as it opens: set the handler before Show)");
  }
  lateHandlers.clear();
}

void Host::Impl::RefuseNested(const std::string& what) {
  if (unwinding) return;
  unwinding = programDepth > 0;  // until the outermost returns
  AddFault(FaultKind::kStackLimit,
           what + ": program code nested " + std::to_string(programDepth) +
               " deep in the plug-in, the host's limit (Options::handlerDepthLimit); the "
               "program is stopped: no handler or posted action runs until the outermost returns");
}

void Host::Impl::ClearEvent(Ref ref, std::string_view event) {
  const auto [o, index] = FindEvent(*this, ref, event);
  if (index < o->handlers.size()) RetireHandler(std::move(o->handlers[index]));
}

HostProc Host::Impl::EntryGetEventInstance(Ref ref, RecordWord token) {
  const auto call = [&] {
    return "GetEventInstance(" + Describe(ref) + ", " + std::to_string(token) + ")";
  };
  if (ref == nullptr) {
    AddFault(FaultKind::kNullArgument, call());
    return nullptr;
  }
  const Object* o = FindKind(ref, ObjectKind::kInstance);
  if (o == nullptr) {
    AddFault(FaultKind::kDeadRef, call() + ": not a live instance");
    return nullptr;
  }
  const RecordWord slotWord = token - kTokenBase - 1;
  if (token <= kTokenBase || slotWord >= eventSlots.size() || eventSlots[slotWord].cls != o->cls) {
    AddFault(FaultKind::kContract, call() + ": not a token of " + o->cls->info.name + "'s events");
    return nullptr;
  }
  const EventSlot& s = eventSlots[slotWord];
  const bool handled = s.event < o->handlers.size() && o->handlers[s.event] != nullptr;
  return handled ? s.trampoline : nullptr;
}

void Host::Impl::RaiseEvent(int slot, Ref instance, const Value* args, size_t count) {
  if (slot < 0 || static_cast<size_t>(slot) >= eventSlots.size()) return;
  const EventSlot& s = eventSlots[static_cast<size_t>(slot)];
  const TypedSignature& typed = s.cls->events[s.event];
  if (options.logCalls) LogEvent(*this, s, instance, args, count);
  if (trace != nullptr) TraceEvent(slot, instance, args, count);
  ++eventCounts[static_cast<size_t>(slot)];

  const Object* o = FindKind(instance, ObjectKind::kInstance);
  if (o == nullptr || o->cls != s.cls) return EventFault(*this, s, instance, args, count, 0);
  // The serial numbers as they are now, for a fault text spelled after the handler ran.
  std::array<int, 1 + shapes::kMaxEventParams> ids{o->id};
  for (size_t i = 0; i < count && i < typed.params.size(); ++i) {
    if (!ArgumentFits(*this, typed.params[i], args[i], &ids[i + 1])) {
      return EventFault(*this, s, instance, args, count, i + 1);
    }
  }
  detail::ArgsHandler* handler =
      s.event < o->handlers.size() ? o->handlers[s.event].get() : nullptr;
  if (handler == nullptr) return EventFault(*this, s, instance, args, count, kNoHandler);
  if (!lateHandlers.empty()) {
    const int id = o->id;
    const size_t event = s.event;
    std::erase_if(lateHandlers,
                  [id, event](const LateHandler& l) { return l.id == id && l.event == event; });
  }
  if (!MayNest()) return TooDeep(*this, s, instance, args, count);
  ++programDepth;
  ++handlerDepth;  // a handler that clears or replaces itself is retired, not destroyed
  const size_t outer = EnterProgram();
  try {
    (*handler)(instance, args, count);
  } catch (const std::exception& e) {
    HandlerThrew(*this, s, instance, args, count, ids, e.what());
  } catch (...) {
    HandlerThrew(*this, s, instance, args, count, ids, nullptr);
  }
  LeaveProgram(outer);
  LeaveNested();
  if (--handlerDepth == 0 && !retiredHandlers.empty()) retiredHandlers.clear();
}

namespace shapes {

void DispatchEvent(int slot, HostRef instance, const Value* args, size_t count) noexcept {
  if (Host::Impl* host = Host::Impl::current) host->RaiseEvent(slot, instance, args, count);
}

}  // namespace shapes

namespace detail {

void CheckEventKinds(const Host& host, Ref instance, std::string_view event,
                     const std::vector<Value::Kind>& kinds) {
  (void)host;
  const Host::Impl* impl = Host::Impl::current;
  if (impl == nullptr) throw std::logic_error("no host");
  const auto [o, index] = FindEvent(*impl, instance, event);
  const ClassEntry* cls = o->cls;
  const TypedSignature& typed = cls->events[index];
  bool same = kinds.size() == typed.params.size();
  for (size_t i = 0; same && i < kinds.size(); ++i) {
    const shapes::CKind k = CKindOf(typed.params[i]);
    const Value::Kind want = k == shapes::CKind::kInteger   ? Value::Kind::kInteger
                             : k == shapes::CKind::kBoolean ? Value::Kind::kBoolean
                                                            : Value::Kind::kRef;
    same = kinds[i] == want;
  }
  if (!same) {
    throw std::invalid_argument("the handler's arguments do not match \"" +
                                cls->info.events[index].declaration + "\"");
  }
}

}  // namespace detail

}  // namespace zuno
