// The compile-time table of call shapes: a run-time walk over the kinds picks one template
// instance per shape, which casts the word to its exact function type and calls it.
#include "host/call_shapes.h"

#include <array>
#include <type_traits>
#include <utility>

namespace zuno::shapes {
namespace {

// The field is chosen by T alone and v.kind is not looked at, so the values must already match the
// declared parameter kinds.
template <typename T>
T FromValue(const Value& v) {
  if constexpr (std::is_same_v<T, int32_t>) {
    return v.integer;
  } else if constexpr (std::is_same_v<T, uint8_t>) {
    return v.boolean ? uint8_t{1} : uint8_t{0};
  } else {
    return v.ref;
  }
}

Value ToValue(int32_t v) {
  return Value(v);
}
// Any non-zero byte becomes true, so 2 and 1 give the same Value.
Value ToValue(uint8_t v) {
  return Value(v != 0);
}  // only the byte is read
Value ToValue(HostRef v) {
  return Value(v);
}

template <typename R, typename... A, size_t... I>
Value InvokeExact(RecordWord fn, HostRef self, const std::vector<Value>& args,
                  std::index_sequence<I...>) {
  using Fn = R(ZUNO_CALL*)(HostRef, A...);
  const Fn f = reinterpret_cast<Fn>(fn);
  if constexpr (std::is_void_v<R>) {
    f(self, FromValue<A>(args[I])...);
    return Value();
  } else {
    return ToValue(f(self, FromValue<A>(args[I])...));
  }
}

// Each step moves one kind from the run-time list to the end of the pack A. For kInteger, kRef the
// pack grows from empty to int32_t to int32_t, HostRef; then left is 0 and the call is made. With
// at most four parameters that gives 1 + 3 + 9 + 27 + 81 = 121 shapes per result type.
template <typename R, typename... A>
Value Build(RecordWord fn, HostRef self, const CKind* rest, size_t left,
            const std::vector<Value>& args) {
  if (left == 0) return InvokeExact<R, A...>(fn, self, args, std::index_sequence_for<A...>{});
  // left is known only at run time, so this compile-time bound is what ends the template
  // recursion.
  if constexpr (sizeof...(A) < kMaxMethodParams) {
    switch (*rest) {
      case CKind::kInteger:
        return Build<R, A..., int32_t>(fn, self, rest + 1, left - 1, args);
      case CKind::kBoolean:
        return Build<R, A..., uint8_t>(fn, self, rest + 1, left - 1, args);
      default:
        return Build<R, A..., HostRef>(fn, self, rest + 1, left - 1, args);
    }
  }
  return Value();
}

// A C function pointer carries no context, so the slot is baked in as a template argument. The
// argument array lives in this stack frame and is valid only until the call returns.
template <int Slot, typename... A>
void ZUNO_CALL Trampoline(HostRef instance, A... a) noexcept {
  const std::array<Value, sizeof...(A)> args{ToValue(a)...};
  DispatchEvent(Slot, instance, args.data(), args.size());
}

template <typename... A, int... S>
HostProc TrampolineIn(int slot, std::integer_sequence<int, S...>) {
  // One table per parameter shape, indexed by slot; the index is checked in EventTrampoline, not
  // here.
  static const std::array<HostProc, sizeof...(S)> table = {
      reinterpret_cast<HostProc>(&Trampoline<S, A...>)...};
  return table[static_cast<size_t>(slot)];
}

template <typename... A>
HostProc BuildTrampoline(int slot, const CKind* rest, size_t left) {
  if (left == 0) return TrampolineIn<A...>(slot, std::make_integer_sequence<int, kMaxEventSlots>{});
  if constexpr (sizeof...(A) < kMaxEventParams) {
    switch (*rest) {
      case CKind::kInteger:
        return BuildTrampoline<A..., int32_t>(slot, rest + 1, left - 1);
      case CKind::kBoolean:
        return BuildTrampoline<A..., uint8_t>(slot, rest + 1, left - 1);
      default:
        return BuildTrampoline<A..., HostRef>(slot, rest + 1, left - 1);
    }
  }
  return nullptr;
}

}  // namespace

Value CallMethod(RecordWord fn, HostRef self, CKind result, const std::vector<CKind>& params,
                 const std::vector<Value>& args) {
  // Equal sizes keep each args[I] in range, and the upper limit keeps the walk within the shapes
  // Build can make.
  if (params.size() > kMaxMethodParams || args.size() != params.size()) return Value();
  switch (result) {
    case CKind::kVoid:
      return Build<void>(fn, self, params.data(), params.size(), args);
    case CKind::kInteger:
      return Build<int32_t>(fn, self, params.data(), params.size(), args);
    case CKind::kBoolean:
      return Build<uint8_t>(fn, self, params.data(), params.size(), args);
    case CKind::kRef:
      return Build<HostRef>(fn, self, params.data(), params.size(), args);
  }
  return Value();
}

HostProc EventTrampoline(int slot, const std::vector<CKind>& params) {
  if (slot < 0 || slot >= kMaxEventSlots || params.size() > kMaxEventParams) return nullptr;
  return BuildTrampoline<>(slot, params.data(), params.size());
}

}  // namespace zuno::shapes
