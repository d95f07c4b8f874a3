// Typed calls across the boundary without libffi: every C function shape a declaration can
// imply (instance first, then Integer -> int32_t, Boolean -> uint8_t, references -> HostRef, and
// a result of one of those or none) is a template instance chosen at run time from the kinds.
// A function is only ever called through the exact type its declaration gives it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/zunohost.h"

namespace zuno::shapes {

enum class CKind : uint8_t { kVoid, kInteger, kBoolean, kRef };

inline constexpr size_t kMaxMethodParams = 4;  // after the instance
inline constexpr size_t kMaxEventParams = 3;   // after the instance
inline constexpr int kMaxEventSlots = 16;      // events over all classes of one host

// Calls fn(self, args...) as the function of that shape and returns its result (None for void).
// params.size() <= kMaxMethodParams and args match params; the caller checks both.
Value CallMethod(RecordWord fn, HostRef self, CKind result, const std::vector<CKind>& params,
                 const std::vector<Value>& args);

// The C function of the given shape (void result) that forwards a call to
// DispatchEvent(slot, instance, args, count) with the arguments in place on its stack; null when
// slot or params are out of range.
HostProc EventTrampoline(int slot, const std::vector<CKind>& params);

// Implemented by the host: runs the handler behind `slot` for `instance`.
void DispatchEvent(int slot, HostRef instance, const Value* args, size_t count) noexcept;

}  // namespace zuno::shapes
