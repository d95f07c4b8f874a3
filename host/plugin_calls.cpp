// Calls from the host into the plug-in (hooks, accessors, methods) and the guard that keeps a
// plug-in call from running for ever: the clock the plug-in reads while it loops is the place
// where the host notices that a call has run too long.
#include <cstdio>
#include <cstdlib>

#include "host/host_impl.h"

namespace zuno {
namespace {

constexpr uint64_t kMaxClockReads = 50000000;  // per outermost call, whatever the clock shows

}  // namespace

void Host::Impl::EnterPlugin(Ref receiver, const char* prefix, std::string_view name) {
  if (inFlight.empty()) {
    outerStart = clock.Elapsed();
    outerReads = 0;
    guardFired = false;
  }
  inFlight.push_back(InFlight{receiver, prefix, name});
}

void Host::Impl::LeavePlugin() {
  inFlight.pop_back();
  if (trace != nullptr && inFlight.size() == programBase) TraceBoundary();
  if (inFlight.empty() && guardPressedMouse) {
    guardPressedMouse = false;
    StandinSetAsyncKey(VK_LBUTTON, FALSE);
  }
}

void Host::Impl::CallHook(Object* instance, RecordWord hook, const char* what) {
  if (instance == nullptr || hook == 0) return;
  const Ref ref = instance->ref;
  if (options.logCalls) hookLog.push_back(std::string(what) + "(" + Describe(ref) + ")");
  if (RefTable::Entry* e = refTable.Lookup(ref)) ++e->uses;  // it lives through its own hook
  UsesChanged(instance);
  EnterPlugin(ref, what);
  reinterpret_cast<HookFn>(hook)(ref);
  LeavePlugin();
  DropUse(ref);
}

DWORD Host::Impl::ReadClock() {
  const DWORD now = clock.Read();
  CheckGuard();
  return now;
}

void Host::Impl::CheckGuard() {
  if (inFlight.empty()) return;
  ++outerReads;
  const uint64_t spent = clock.Elapsed() - outerStart;
  if (spent > 2 * uint64_t{options.runLimitMs} || outerReads > kMaxClockReads) {
    std::fprintf(stderr, "zunohost: %s still running after %llu ms; giving up\n",
                 inFlight.front().What().c_str(), static_cast<unsigned long long>(spent));
    for (const Fault& f : faults) std::fprintf(stderr, "  %s\n", f.text.c_str());
    std::abort();
  }
  if (guardFired || spent <= options.runLimitMs) return;
  guardFired = true;
  AddFault(FaultKind::kRunLimit, inFlight.front().What() + " ran past the run limit of " +
                                     std::to_string(options.runLimitMs) + " ms");
  StandinSetAsyncKey(VK_LBUTTON, TRUE);
  guardPressedMouse = true;
  for (const InFlight& call : inFlight) {
    const Ref receiver = call.receiver;
    Object* o = FindKind(receiver, ObjectKind::kInstance);
    if (o == nullptr) continue;
    for (const MethodInfo& m : o->cls->info.methods) {
      if (SameName(m.signature.name, "Stop") && m.signature.params.empty()) {
        PostAction(
            [this, receiver] {
              if (FindKind(receiver, ObjectKind::kInstance) != nullptr) Call(receiver, "Stop", {});
            },
            true);
      }
    }
  }
}

}  // namespace zuno
