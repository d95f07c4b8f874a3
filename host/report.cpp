// Teardown and the final report: the host closes what is open, gives back the program's uses,
// and then everything still alive, unbalanced or damaged is a fault.
#include <algorithm>
#include <string>
#include <vector>

#include "host/host_impl.h"

namespace zuno {
namespace {

// Graphics with pictureId 0 belong to a window. The class name and the canvas are read through the
// object, so this has to run before FreeEverything.
std::string KindText(const Host::Impl& host, const Object& o) {
  switch (o.kind) {
    case ObjectKind::kInstance:
      return o.cls->info.name + " instance";
    case ObjectKind::kPicture: {
      const pixels::Surface& s = o.canvas->surface();
      return "picture " + std::to_string(s.width) + " x " + std::to_string(s.height) + " x " +
             std::to_string(s.depth) + (o.madeByPlugin ? " made by the plug-in" : "");
    }
    case ObjectKind::kGraphics:
      return o.pictureId != 0 ? "graphics on picture #" + std::to_string(o.pictureId)
                              : "graphics on a window";
  }
  (void)host;
  return "object";
}

}  // namespace

// There is no default case, so a compiler can warn when a new kind has no name here. The results
// are literals and need no freeing.
const char* FaultKindName(FaultKind kind) {
  switch (kind) {
    case FaultKind::kLeak:
      return "leak";
    case FaultKind::kUnlockBelowZero:
      return "unlock below zero";
    case FaultKind::kDeadRef:
      return "dead reference";
    case FaultKind::kNullArgument:
      return "null argument";
    case FaultKind::kDescriptionImbalance:
      return "description imbalance";
    case FaultKind::kCanary:
      return "guard bytes";
    case FaultKind::kBadRecord:
      return "bad record";
    case FaultKind::kContract:
      return "contract";
    case FaultKind::kGdiLeak:
      return "GDI leak";
    case FaultKind::kHandlerThrew:
      return "handler threw";
    case FaultKind::kRunLimit:
      return "run limit";
    case FaultKind::kStackLimit:
      return "stack limit";
  }
  return "fault";
}

// An empty list allows nothing. With only kLeak allowed, two leaks pass, but a leak plus a
// contract fault does not.
bool Report::CleanExcept(std::initializer_list<FaultKind> allowed) const {
  for (const Fault& f : faults) {
    if (std::find(allowed.begin(), allowed.end(), f.kind) == allowed.end()) return false;
  }
  return true;
}

int Report::Count(FaultKind kind) const {
  return static_cast<int>(std::count_if(faults.begin(), faults.end(),
                                        [kind](const Fault& f) { return f.kind == kind; }));
}

const Report& Host::Impl::Finish() {
  // A second call must not run the teardown again, or each leak would be added as a fault twice.
  if (finished) return report;
  // The size is read on each turn, so the loop stays valid if closing a window makes the list
  // grow.
  for (size_t i = 0; i < windows.size(); ++i) CloseWindow(*windows[i]);
  while (!programRefs.empty()) ReleaseProgramUse(programRefs.back());
  if (trace != nullptr) TraceBoundary();  // what is left alive

  // These pointers are borrowed from `objects`, so nothing may be erased there until the loop
  // below ends. Sorting by id keeps the order of faults and notes independent of the reference
  // values.
  std::vector<const Object*> live;
  for (const auto& [ref, o] : objects) live.push_back(o.get());
  std::sort(live.begin(), live.end(),
            [](const Object* a, const Object* b) { return a->id < b->id; });
  std::string notes;
  int residents = 0;
  for (const Object* o : live) {
    const std::string what = Describe(o->ref) + " " + KindText(*this, *o);
    // Only a plug-in picture with exactly one use can be a resident, and lower ids take the places
    // first. With residentPictures at 1 and two such pictures, #3 and #7, #3 gets a note and #7 a
    // leak fault.
    if (o->kind == ObjectKind::kPicture && o->madeByPlugin && UsesOf(o->ref) == 1 &&
        residents < options.residentPictures) {
      ++residents;
      notes += "note: " + what + " kept by the plug-in for its life\n";
    } else {
      AddFault(FaultKind::kLeak,
               what + " still alive with " + std::to_string(UsesOf(o->ref)) + " use(s)");
    }
    // Residents are checked for damage and open description locks too; being allowed to live
    // excuses only the leak.
    CheckCanary(*o);
    if (o->kind == ObjectKind::kPicture && o->descriptionLocks > 0) {
      AddFault(FaultKind::kDescriptionImbalance, what + " left with " +
                                                     std::to_string(o->descriptionLocks) +
                                                     " description lock(s) not undone");
    }
  }
  // Each live canvas accounts for one bitmap and one DC. With a baseline of 2, 5 live bitmaps and
  // 2 canvases, 1 is left over.
  const int bitmaps = StandinLiveBitmaps() - baselineBitmaps - Canvas::Live();
  const int dcs = StandinLiveDCs() - baselineDCs - Canvas::Live();
  // A negative count matters as well: it means that something the host still counts on has been
  // deleted.
  if (bitmaps != 0 || dcs != 0) {
    AddFault(FaultKind::kGdiLeak,
             std::to_string(bitmaps) + " bitmap(s) and " + std::to_string(dcs) +
                 " device context(s) beyond the host's own" +
                 (bitmaps < 0 || dcs < 0 ? " (host objects were deleted)" : ""));
  }

  // This comes before the lists are copied, so that what it adds still reaches the report.
  WarnLateHandlers();
  report.faults = faults;
  report.warnings.clear();
  for (const auto& [text, times] : warnings) {
    report.warnings.push_back(times == 1 ? text : text + " (" + std::to_string(times) + " times)");
  }
  if (warningsLeftOut > 0) {
    report.warnings.push_back(std::to_string(warningsLeftOut) + " more warning(s) left out");
  }
  report.text.clear();
  for (const Fault& f : faults) report.text += f.text + "\n";
  for (const std::string& w : report.warnings) report.text += "warning: " + w + "\n";
  report.text += notes;
  finished = true;
  return report;
}

// The program's references are dropped here without giving back their uses; Finish has to run
// first for a balanced count.
void Host::Impl::FreeEverything() {
  retiredHandlers.clear();
  postedActions.clear();
  programRefs.clear();
  refTable.Clear();
  objects.clear();
  FreeGraves();
}

}  // namespace zuno
