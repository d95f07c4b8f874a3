// Event handlers: C++ callables set per instance and event, handed to the plug-in as real C
// functions of the declared shape. Each event of the host has a slot; GetEventInstance answers
// with the slot's trampoline when the instance has a handler, and the trampoline brings the call
// back here.
#include <stdexcept>
#include <string>

#include "host/host_impl.h"

namespace zuno {
namespace {

std::pair<const ClassEntry*, size_t> FindEvent(const Host::Impl& host, Ref ref,
                                               std::string_view event) {
  const Object* o = host.FindKind(ref, ObjectKind::kInstance);
  if (o == nullptr) {
    throw std::invalid_argument("event " + std::string(event) + ": " + host.Describe(ref) +
                                " is not a live instance");
  }
  for (size_t i = 0; i < o->cls->info.events.size(); ++i) {
    if (SameName(o->cls->info.events[i].signature.name, event)) return {o->cls, i};
  }
  throw std::invalid_argument(o->cls->info.name + " has no event " + std::string(event));
}

bool ArgumentFits(const Host::Impl& host, const TypeInfo& type, const Value& v) {
  if (type.kind == TypeKind::kInteger || type.kind == TypeKind::kBoolean) return true;
  if (v.ref == nullptr) return true;
  const Object* o = host.Find(v.ref);
  if (o == nullptr) return false;
  if (type.kind == TypeKind::kPicture) return o->kind == ObjectKind::kPicture;
  if (type.kind == TypeKind::kGraphics) return o->kind == ObjectKind::kGraphics;
  return o->kind == ObjectKind::kInstance && o->cls == type.cls;
}

}  // namespace

void Host::Impl::OnEvent(Ref ref, std::string_view event, EventHandler handler) {
  const auto [cls, index] = FindEvent(*this, ref, event);
  handlers[{ref, cls->eventSlots[index]}] = std::move(handler);
}

void Host::Impl::ClearEvent(Ref ref, std::string_view event) {
  const auto [cls, index] = FindEvent(*this, ref, event);
  handlers.erase({ref, cls->eventSlots[index]});
}

HostProc Host::Impl::EntryGetEventInstance(Ref ref, RecordWord token) {
  const std::string call = "GetEventInstance(" + Describe(ref) + ", " + std::to_string(token) + ")";
  if (ref == nullptr) {
    AddFault(FaultKind::kNullArgument, call);
    return nullptr;
  }
  const Object* o = FindKind(ref, ObjectKind::kInstance);
  if (o == nullptr) {
    AddFault(FaultKind::kDeadRef, call + ": not a live instance");
    return nullptr;
  }
  const RecordWord slotWord = token - kTokenBase - 1;
  if (token <= kTokenBase || slotWord >= eventSlots.size() || eventSlots[slotWord].cls != o->cls) {
    AddFault(FaultKind::kContract, call + ": not a token of " + o->cls->info.name + "'s events");
    return nullptr;
  }
  const int slot = static_cast<int>(slotWord);
  if (handlers.count({ref, slot}) == 0) return nullptr;
  const EventSlot& s = eventSlots[slotWord];
  return shapes::EventTrampoline(slot, ParamKinds(s.cls->events[s.event]));
}

void Host::Impl::RaiseEvent(int slot, Ref instance, const std::vector<Value>& args) {
  if (slot < 0 || static_cast<size_t>(slot) >= eventSlots.size()) return;
  const EventSlot& s = eventSlots[static_cast<size_t>(slot)];
  const EventInfo& info = s.cls->info.events[s.event];
  const TypedSignature& typed = s.cls->events[s.event];
  std::string text = info.signature.name + "(" + Describe(instance);
  for (const Value& v : args) {
    text += ", ";
    text += v.kind == Value::Kind::kRef       ? Describe(v.ref)
            : v.kind == Value::Kind::kBoolean ? (v.boolean ? "true" : "false")
                                              : std::to_string(v.integer);
  }
  text += ")";
  if (options.logCalls) eventLog.push_back(text);
  ++eventCounts[info.signature.name];

  const Object* o = FindKind(instance, ObjectKind::kInstance);
  if (o == nullptr || o->cls != s.cls) {
    AddFault(FaultKind::kDeadRef,
             "event " + text + ": the instance is not a live " + s.cls->info.name);
    return;
  }
  for (size_t i = 0; i < args.size() && i < typed.params.size(); ++i) {
    if (!ArgumentFits(*this, typed.params[i], args[i])) {
      AddFault(FaultKind::kDeadRef, "event " + text + ": argument " + std::to_string(i + 1) +
                                        " is not a live " + info.signature.params[i].type);
      return;
    }
  }
  const auto it = handlers.find({instance, slot});
  if (it == handlers.end()) {
    AddFault(FaultKind::kContract, "event " + text + " raised, but the instance has no handler");
    return;
  }
  EventHandler handler = it->second;  // the handler may clear itself
  try {
    handler(instance, args);
  } catch (const std::exception& e) {
    AddFault(FaultKind::kHandlerThrew, "event " + text + ": the handler threw: " + e.what());
  } catch (...) {
    AddFault(FaultKind::kHandlerThrew, "event " + text + ": the handler threw");
  }
}

namespace shapes {

void DispatchEvent(int slot, HostRef instance, const std::vector<Value>& args) noexcept {
  if (Host::Impl* host = Host::Impl::current) host->RaiseEvent(slot, instance, args);
}

}  // namespace shapes

namespace detail {

void CheckEventKinds(const Host& host, Ref instance, std::string_view event,
                     const std::vector<Value::Kind>& kinds) {
  (void)host;
  const Host::Impl* impl = Host::Impl::current;
  if (impl == nullptr) throw std::logic_error("no host");
  const auto [cls, index] = FindEvent(*impl, instance, event);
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
