// The hostile host program. Contents:
//   [limits]     what bounds the work of one input
//   [state]      what the program knows: windows, fields, sprites, pictures, armed handlers
//   [selection]  operands that name objects
//   [actions]    one function per opcode of script.h
//   [handlers]   NextFrame, Collision and PaintTile, each running armed sub-programs and the
//                runaway habits
//   [facts]      the library's state that steers the program, read on side A, replayed on B
//   [oracles]    after every action on side A: the structure of the library's records
#include "fuzz/harness.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/blitfield_state.h"
#include "engine/sprite_data.h"
#include "fuzz/lockstep.h"
#include "fuzz/oracles.h"
#include "fuzz/script.h"
#include "fuzz/tile_art.h"
#include "host/trace.h"
#include "host/zunohost.h"

#ifndef BLITFIELD_PLUGIN_PATH
#error "BLITFIELD_PLUGIN_PATH must name the plug-in library"
#endif
#ifndef BLITFIELD_REFERENCE_PATH
#error "BLITFIELD_REFERENCE_PATH must name the plug-in to compare with"
#endif

namespace fuzz {

const char* PluginPath() {
  return BLITFIELD_PLUGIN_PATH;
}

const char* ReferencePath() {
  static const char* const path = [] {
    const char* named = std::getenv("FUZZ_REFERENCE");
    return named != nullptr && *named != '\0' ? named : BLITFIELD_REFERENCE_PATH;
  }();
  return path;
}

std::string DescribeAction(const std::vector<ActionNote>& notes, int32_t number) {
  if (number <= 0) return "the host's start, before the first action";
  if (static_cast<size_t>(number) == notes.size() + 1) {
    return "the end, after the last action (free sprites closed, the host finished)";
  }
  if (static_cast<size_t>(number) > notes.size()) return "action " + std::to_string(number);
  const ActionNote& n = notes[static_cast<size_t>(number) - 1];
  return "action " + std::to_string(number) + ": " + kOpNames[n.op % kOpCount] + " at byte " +
         std::to_string(n.offset) +
         (n.depth == 0 ? std::string(" of the input's own list")
                       : ", program code " + std::to_string(n.depth) + " deep");
}

std::string& InputName() {
  static std::string name;
  return name;
}

void SetInputName(std::string name) {
  InputName() = std::move(name);
}

void Fail(const std::string& what) {
  std::fprintf(stderr, "\n==== fuzz oracle failure ====\n%s\n", what.c_str());
  if (!InputName().empty()) std::fprintf(stderr, "while playing %s\n", InputName().c_str());
  PrintFigures();
  std::fflush(stderr);
  std::abort();
}

namespace {

using blitfield::BlitfieldState;
using blitfield::SpriteData;
using zuno::Ref;
using zuno::Rgb;
using zuno::Value;

// [limits]
constexpr int kMaxWindows = 4;
constexpr int kMaxFields = 6;
constexpr int kMaxSprites = 24;
constexpr int kMaxPictures = 12;
// Sprites made by kCrowd, and kCrowdMove actions, in one input: enough for the crowd paths of a
// composition and a collision pass, few enough that one input runs in a moment.
constexpr int kMaxCrowdSprites = 320;
constexpr int kMaxCrowdMoves = 64;
constexpr int kMaxActions = 700;
constexpr uint64_t kMaxFrames = 400;
// Property writes and scrolls that may repaint every tile. More than the library's bound on
// nested builds (64), so that a handler that rebuilds on every event meets that bound first.
constexpr int kMaxRebuilds = 80;
constexpr int kMaxDepth = 6;  // program code inside program code, handlers included
constexpr int kMaxArmed = 8;
// Calls made by the runaway habits of handlers (script.h). They bound the work, not the nesting:
// a chain of them is depth first and reaches the library's own bound long before.
constexpr int kMaxRunawayUpdates = 256;
constexpr int kMaxRunawayScrolls = 256;
constexpr int kMaxRunawayRebuilds = 256;
constexpr int64_t kMaxPictureArea = 1 << 16;  // pixels of a picture that is really made
constexpr int64_t kMaxControlArea = 1 << 18;  // pixels of a control's rectangle

constexpr int32_t kWindowSizes[10] = {1, 8, 63, 64, 65, 100, 130, 200, 257, 320};
constexpr int32_t kControlSizes[16] = {1,   2,   63,  64,  65, 100, 127,   128,
                                       129, 150, 200, 257, 0,  -5,  32767, 3000};
constexpr int32_t kControlOffsets[16] = {0,   0,   1, 5, 17, 40,   -10,   -64,
                                         100, 250, 0, 3, -1, 2000, -3000, 32000};
constexpr int kKeys[12] = {0x25, 0x26, 0x27, 0x28, 0x20, 0x0D, 0x1B, 0x10, 0x41, 0x5A, 0x90, 0x01};

struct Context {
  int field = -1;    // the field whose event runs this, or -1
  Ref s1 = nullptr;  // Collision's sprites
  Ref s2 = nullptr;
};

// [state]
struct WindowRec {
  zuno::Window* window = nullptr;
};

struct FieldRec {
  Ref ref = nullptr;
  int window = -1;   // -1: made with NewInstance, on no window
  bool art = false;  // its PaintTile handler draws the tile art
  uint32_t artSeed = 0;
  bool updateInNextFrame = false;  // runaway habits of its handlers (script.h, HandlerKind)
  bool scrollInPaintTile = false;
  bool rebuildInPaintTile = false;
  int32_t rebuildDepth = 16;  // the Depth the next runaway rebuild sets
  Step scroll{0, 0};
  int framesThisRun = 0;
  int frameCap = 0;
  std::vector<uint64_t> runs;  // the program's Run calls of this field under way, by serial
};

struct Armed {
  EventKind event;
  int countdown;
  std::vector<uint8_t> program;
  size_t origin;  // of the program in the input
};

class Harness {
 public:
  Harness(const uint8_t* data, size_t size, Side* side) : main_(data, size), side_(side) {}

  void Run();

 private:
  // [actions]
  void Exec(Reader r, const Context& ctx);
  void Step(Reader& r, const Context& ctx);
  void Dispatch(Op op, Reader& r, const Context& ctx);
  void OpenWindow(Reader& r);
  void AddField(Reader& r, bool onWindow);
  void NewPicture(Reader& r);
  void ReleaseOrHold(Reader& r, const Context& ctx, bool release);
  void SetSprite(Reader& r, const Context& ctx);
  void GetSprite(Reader& r, const Context& ctx);
  void SetField(Reader& r, const Context& ctx);
  void GetField(Reader& r, const Context& ctx);
  void RunField(Reader& r, const Context& ctx);
  void StopLater(int f, uint64_t serial, DWORD delay);
  void Method(int f, const char* name, std::vector<Value> args = {});
  void Update(int f);
  void Scroll(int f, int32_t dx, int32_t dy);
  void SetSurface(int f, int which, int32_t value);
  void MoveControl(Reader& r, const Context& ctx);
  void Post(Reader& r);
  void Arm(Reader& r);
  void SetHandler(int f, HandlerKind kind, bool on, uint8_t step = 0);
  void Crowd(Reader& r, const Context& ctx);
  void CrowdMove(Reader& r, const Context& ctx);
  void Invalidate(int w, bool raw);
  void CloseIfHolding(Ref sprite);
  void ExpectFaultsOf(const std::string& withheld);
  bool OnlyExpected(const std::vector<zuno::Fault>& faults) const;

  // [handlers]
  void OnNextFrame(int f);
  void OnCollision(int f, Ref s1, Ref s2);
  void OnPaintTile(int f, Ref g, int32_t xpos, int32_t ypos);
  void RunArmed(EventKind event, const Context& ctx);

  // [selection]
  int PickWindow(Reader& r, bool open);
  int PickField(Reader& r, const Context& ctx);
  Ref PickSprite(Reader& r, const Context& ctx);
  Ref PickPicture(Reader& r);  // may be nil
  bool LiveField(int f) const;
  BlitfieldState* State(int f) const;

  // [facts]
  template <typename Read>
  bool Fact(const Read& read);
  bool Running(int f);
  bool FreeWithPicture(Ref sprite);
  bool OnField(Ref sprite, int f);

  // [oracles]
  void Check(const char* what);

  void Count() { ++programCalls_; }
  void PrintTrace();
  // The program's calls of the plug-in, printed when tracing.
  Value Call(Ref ref, const char* method, std::vector<Value> args = {});
  void Set(Ref ref, const char* property, Value value);

  Reader main_;
  Side* side_;
  size_t nextFact_ = 0;
  std::unique_ptr<zuno::Host> host_;
  std::vector<WindowRec> windows_;
  std::vector<FieldRec> fields_;
  std::vector<Ref> sprites_;
  std::vector<Ref> pictures_;
  std::vector<Armed> armed_;
  std::deque<std::vector<uint8_t>> posted_;  // programs of posted actions, kept while they wait
  int actions_ = 0;
  int spritesMade_ = 0;
  int crowdMade_ = 0;
  int crowdMoves_ = 0;
  int picturesMade_ = 0;
  int fieldsMade_ = 0;
  int rebuilds_ = 0;
  uint64_t runsMade_ = 0;
  int runawayUpdates_ = 0;
  int runawayScrolls_ = 0;
  int runawayRebuilds_ = 0;
  uint64_t frames_ = 0;
  uint64_t programCalls_ = 0;
  int dispatchDepth_ = 0;
  int nesting_ = 0;     // Exec calls under way
  size_t printed_ = 0;  // trace entries printed with FUZZ_TRACE
  // Faults that the withheld entries imply, and the host's own nesting limit: a script whose
  // handlers nest deeper than any host allows is the program's fault, met alike on both sides.
  std::set<zuno::FaultKind> expected_{zuno::FaultKind::kStackLimit};
  bool trace_ = false;  // FUZZ_TRACE set: every action is printed
  std::string lastAction_;
};

// ---------------------------------------------------------------------------------------------
// The run of one input.

void Harness::Run() {
  zuno::Options options;
  trace_ = std::getenv("FUZZ_TRACE") != nullptr;
  options.logCalls = trace_;
  options.runLimitMs = 200000;
  options.trace = side_->trace;
  const uint8_t flags = main_.Byte();
  if ((flags & kWithholdSome) != 0) {
    uint32_t mask = 0;
    for (int i = 0; i < 3; ++i) mask |= uint32_t{main_.Byte()} << (8 * i);
    for (int i = 0; i < kEntryCount; ++i) {
      if (((mask >> i) & 1) != 0 && !NeverWithheld(i)) {
        options.withheld.insert(zuno::host_entry::kNames[i]);
      }
    }
  }
  if ((flags & kDesignTime) != 0) options.runtime = false;
  if ((flags & kCoarseClock) != 0) options.autoAdvanceMs = 7;

  host_ = std::make_unique<zuno::Host>(side_->plugin, options);
  if (!host_->Loaded()) Fail("the plug-in did not load: " + host_->LoadError());
  for (const std::string& name : options.withheld) ExpectFaultsOf(name);
  Check("load");
  if (host_->Declarations("Blitfield") != nullptr && host_->Declarations("Sprite") != nullptr) {
    Exec(main_, Context{});
  }
  // The teardown's entries carry the number after the last action's.
  if (side_->trace != nullptr) side_->trace->SetTag(actions_ + 1);
  for (const Ref sprite : sprites_) CloseIfHolding(sprite);
  const zuno::Report& report = host_->Finish();
  PrintTrace();
  if (!OnlyExpected(report.faults)) {
    if (trace_) {
      for (const std::string& call : host_->Calls()) std::fprintf(stderr, "  %s\n", call.c_str());
    }
    Fail(std::string("the host's report at teardown of side ") + side_->name + " (" +
         side_->plugin + "):\n" + report.text);
  }
  for (const char* name : zuno::host_entry::kNames) {
    side_->hostCalls += static_cast<uint64_t>(host_->CallCount(name));
  }
  side_->programCalls = programCalls_;
  side_->frames = frames_;
  host_.reset();
}

void Harness::Exec(Reader r, const Context& ctx) {
  // Program code nests through handlers and dispatched messages; the depth bounds the stack. The
  // runaway habits of handlers (script.h) call the library without running program code, so
  // they nest as deep as the library lets them.
  if (nesting_ >= kMaxDepth) return;
  ++nesting_;
  while (!r.Done() && actions_ < kMaxActions) Step(r, ctx);
  --nesting_;
}

void Harness::Step(Reader& r, const Context& ctx) {
  ++actions_;
  const size_t offset = r.Offset();
  const Op op = static_cast<Op>(r.Byte() % kOpCount);
  const ActionNote note{op, static_cast<uint32_t>(offset), static_cast<uint8_t>(nesting_ - 1)};
  // Entries are tagged with the innermost action under way.
  const int32_t outerTag = side_->trace != nullptr ? side_->trace->tag() : 0;
  if (side_->trace != nullptr) side_->trace->SetTag(actions_);
  if (side_->notes != nullptr) side_->notes->push_back(note);
  lastAction_ = std::string(kOpNames[op]) + " (action " + std::to_string(actions_) + ", byte " +
                std::to_string(note.offset) + ", depth " + std::to_string(nesting_ - 1) + ")";
  if (trace_) std::fprintf(stderr, "[%s %d] %s\n", side_->name, actions_, lastAction_.c_str());
  try {
    Dispatch(op, r, ctx);
  } catch (const std::exception& e) {
    Fail("harness error in " + lastAction_ + ": " + e.what());
  }
  if (side_->trace != nullptr && nesting_ > 1) side_->trace->SetTag(outerTag);
  PrintTrace();
  Check(lastAction_.c_str());
}

// With FUZZ_TRACE: the entries recorded since the last call.
void Harness::PrintTrace() {
  if (!trace_ || side_->trace == nullptr) return;
  for (; printed_ < side_->trace->size(); ++printed_) {
    std::fprintf(stderr, "      %zu: %s\n", printed_, side_->trace->Describe(printed_).c_str());
  }
}

void Harness::Dispatch(Op op, Reader& r, const Context& ctx) {
  switch (op) {
    case kOpenWindow:
      OpenWindow(r);
      break;
    case kShowWindow:
      if (const int w = PickWindow(r, true); w >= 0) {
        Count();
        host_->Show(*windows_[w].window);
      }
      break;
    case kCloseWindow:
      if (const int w = PickWindow(r, true); w >= 0) {
        Count();
        host_->CloseWindow(*windows_[w].window);
      }
      break;
    case kPostClose:
      if (const int w = PickWindow(r, true); w >= 0) host_->PostClose(*windows_[w].window);
      break;
    case kInvalidate:
    case kInvalidateRaw:
      if (const int w = PickWindow(r, true); w >= 0) Invalidate(w, op == kInvalidateRaw);
      break;
    case kAddField:
      AddField(r, true);
      break;
    case kLooseField:
      AddField(r, false);
      break;
    case kNewSprite:
      if (spritesMade_ < kMaxSprites) {
        ++spritesMade_;
        Count();
        if (const Ref s = host_->NewInstance("Sprite")) sprites_.push_back(s);
      }
      break;
    case kNewPicture:
      NewPicture(r);
      break;
    case kRelease:
    case kHold:
      ReleaseOrHold(r, ctx, op == kRelease);
      break;
    case kSetSprite:
      SetSprite(r, ctx);
      break;
    case kGetSprite:
      GetSprite(r, ctx);
      break;
    case kSetField:
      SetField(r, ctx);
      break;
    case kGetField:
      GetField(r, ctx);
      break;
    case kRun:
      RunField(r, ctx);
      break;
    case kStop:
      if (const int f = PickField(r, ctx); f >= 0) Method(f, "Stop");
      break;
    case kCloseMethod:
      if (const int f = PickField(r, ctx); f >= 0) Method(f, "Close");
      break;
    case kUpdate:
      if (const int f = PickField(r, ctx); f >= 0) Update(f);
      break;
    case kFieldNewSprite: {
      const int f = PickField(r, ctx);
      const Ref p = PickPicture(r);
      const int32_t x = r.Int();
      const int32_t y = r.Int();
      if (f >= 0 && spritesMade_ < kMaxSprites) {
        ++spritesMade_;
        const Value v = Call(fields_[f].ref, "NewSprite", {p, x, y});
        if (v.ref != nullptr) sprites_.push_back(v.ref);
      }
      break;
    }
    case kAttach: {
      const int f = PickField(r, ctx);
      const Ref s = r.Byte() % 8 == 0 ? nullptr : PickSprite(r, ctx);
      if (f >= 0) Method(f, "Attach", {s});
      break;
    }
    case kKeyTest: {
      const int f = PickField(r, ctx);
      const int32_t code = r.Int();
      if (f >= 0) Method(f, "KeyTest", {code});
      break;
    }
    case kScroll: {
      const int f = PickField(r, ctx);
      const int32_t dx = r.Int();
      const int32_t dy = r.Int();
      if (f >= 0) Scroll(f, dx, dy);
      break;
    }
    case kPaintTileCall: {
      const int f = PickField(r, ctx);
      const int32_t c = r.Int();
      const int32_t row = r.Int();
      if (f >= 0) Method(f, "PaintTile", {c, row});
      break;
    }
    case kSpriteClose:
      if (const Ref s = PickSprite(r, ctx)) {
        Call(s, "Close");
      }
      break;
    case kRedraw:
      if (const int f = PickField(r, ctx); f >= 0 && fields_[f].window >= 0) {
        if (host_->ClassOf(fields_[f].ref) == "Blitfield") {
          Count();
          host_->Redraw(fields_[f].ref);
        }
      }
      break;
    case kMoveControl:
      MoveControl(r, ctx);
      break;
    case kKey: {
      const int vk = kKeys[r.Byte() % 12];
      if (r.Byte() % 2 == 0) {
        host_->KeyDown(vk);
      } else {
        host_->KeyUp(vk);
      }
      break;
    }
    case kMouse:
      host_->MouseButton(r.Byte() % 4 == 0);
      break;
    case kAdvance:
      host_->Advance(r.Byte());
      break;
    case kPost:
      Post(r);
      break;
    case kDispatch:
      host_->DispatchPending();
      break;
    case kArm:
      Arm(r);
      break;
    case kWithhold: {
      const int entry = r.Byte() % kEntryCount;
      const bool on = r.Byte() % 2 == 0;
      if (NeverWithheld(entry)) break;
      if (on) ExpectFaultsOf(zuno::host_entry::kNames[entry]);
      host_->SetWithheld(zuno::host_entry::kNames[entry], on);
      break;
    }
    case kRuntime: {
      const bool on = r.Byte() % 4 != 0;
      host_->SetRuntime(on);
      break;
    }
    case kHandler: {
      const int f = PickField(r, ctx);
      const uint8_t kind = r.Byte();
      const bool on = r.Byte() % 2 == 0;
      // A program's handlers are its code: they change between calls into the control, never
      // while one is under way (the library looks a handler up once per range of tiles and once
      // per collision pass).
      if (f >= 0 && nesting_ == 1 && dispatchDepth_ == 0) {
        SetHandler(f, static_cast<HandlerKind>(kind % kHandlerKindCount), on,
                   static_cast<uint8_t>((kind / kHandlerKindCount) % 16));
      }
      break;
    }
    case kDrawOnPicture: {
      const Ref p = PickPicture(r);
      const uint8_t a = r.Byte();
      const uint8_t b = r.Byte();
      if (p != nullptr) {
        host_->FillRect(p, a % 16, b % 16, 1 + a / 16, 1 + b / 16, kArtPalette[(a ^ b) % 8]);
      }
      break;
    }
    case kCrowd:
      Crowd(r, ctx);
      break;
    case kCrowdMove:
      CrowdMove(r, ctx);
      break;
    case kOpCount:
      break;
  }
}

// A host without an entry breaks the books that the entry keeps, whatever the library does:
//   - without one of the description entries the locks and unlocks cannot pair;
//   - without "PluginRegisterClass" (or the version) the host cannot take a record that names
//     Sprite.
// Those faults are expected. "ZUNOLockObject" and "ZUNOUnlockObject" are never withheld: without
// the one every reference the library keeps can be destroyed under it, without the other no use
// is ever given back and nothing the library holds is ever freed; no library could stay sound.
void Harness::ExpectFaultsOf(const std::string& withheld) {
  if (withheld == "lockPictureDescription" || withheld == "unlockPictureDescription") {
    expected_.insert(zuno::FaultKind::kDescriptionImbalance);
  }
  if (withheld == "PluginRegisterClass" || withheld == "RegisterPluginVersion") {
    expected_.insert(zuno::FaultKind::kBadRecord);
  }
}

bool Harness::OnlyExpected(const std::vector<zuno::Fault>& faults) const {
  for (const zuno::Fault& f : faults) {
    if (expected_.count(f.kind) == 0) return false;
  }
  return true;
}

std::string Text(const zuno::Host& host, const Value& v) {
  switch (v.kind) {
    case Value::Kind::kInteger:
      return std::to_string(v.integer);
    case Value::Kind::kBoolean:
      return v.boolean ? "true" : "false";
    case Value::Kind::kRef:
      return v.ref == nullptr ? "nil" : "#" + std::to_string(host.Id(v.ref));
    default:
      return "?";
  }
}

Value Harness::Call(Ref ref, const char* method, std::vector<Value> args) {
  if (trace_) {
    std::string text = "    #" + std::to_string(host_->Id(ref)) + "." + method + "(";
    for (size_t i = 0; i < args.size(); ++i) text += (i ? ", " : "") + Text(*host_, args[i]);
    std::fprintf(stderr, "%s)\n", text.c_str());
  }
  Count();
  return host_->Call(ref, method, std::move(args));
}

void Harness::Set(Ref ref, const char* property, Value value) {
  if (trace_) {
    std::fprintf(stderr, "    #%d.%s = %s\n", host_->Id(ref), property,
                 Text(*host_, value).c_str());
  }
  Count();
  host_->Set(ref, property, value);
}

// ---------------------------------------------------------------------------------------------
// [actions]

void Harness::OpenWindow(Reader& r) {
  const uint8_t a = r.Byte();
  const uint8_t b = r.Byte();
  if (static_cast<int>(windows_.size()) >= kMaxWindows) return;
  zuno::Window& w = host_->OpenWindow(kWindowSizes[a % 10], kWindowSizes[b % 10]);
  windows_.push_back(WindowRec{&w});
}

// A control's rectangle from two bytes, kept within the work bounds of one input.
zuno::Bounds Geometry(uint8_t sizes, uint8_t offsets) {
  zuno::Bounds b{kControlOffsets[offsets & 15], kControlOffsets[offsets >> 4],
                 kControlSizes[sizes & 15], kControlSizes[sizes >> 4]};
  if (int64_t{std::max(b.width, 0)} * std::max(b.height, 0) > kMaxControlArea) {
    if (b.width > b.height) {
      b.height = 8;
    } else {
      b.width = 8;
    }
  }
  return b;
}

void Harness::AddField(Reader& r, bool onWindow) {
  const int w = onWindow ? PickWindow(r, true) : -1;
  const uint8_t sizes = r.Byte();
  const uint8_t offsets = r.Byte();
  const uint8_t handlers = r.Byte();
  const uint32_t seed = r.Byte();
  if (fieldsMade_ >= kMaxFields || (onWindow && w < 0)) return;
  ++fieldsMade_;
  const zuno::Bounds b = Geometry(sizes, offsets);
  Count();
  const Ref ref = onWindow ? host_->AddControl(*windows_[w].window, "Blitfield", b.left, b.top,
                                               b.width, b.height)
                           : host_->NewInstance("Blitfield");
  if (ref == nullptr) return;
  FieldRec rec;
  rec.ref = ref;
  rec.window = w;
  rec.artSeed = seed * 0x01000193u + 7;
  fields_.push_back(rec);
  const int f = static_cast<int>(fields_.size()) - 1;
  // A control placed on a shown window opened (and painted its tiles) in AddControl: handlers
  // given now were not there when it opened, as in a program that sets them afterwards.
  if (!host_->Alive(ref)) return;
  if ((handlers & kFieldNextFrame) != 0) SetHandler(f, kHandleNextFrame, true);
  if ((handlers & kFieldCollision) != 0) SetHandler(f, kHandleCollision, true);
  if ((handlers & kFieldPaintTile) != 0) SetHandler(f, kHandlePaintTile, true);
  if ((handlers & kFieldRunawayUpdate) != 0) SetHandler(f, kUpdateInEveryNextFrame, true);
  if ((handlers & kFieldRunawayScroll) != 0) {
    SetHandler(f, kScrollInEveryPaintTile, true, static_cast<uint8_t>((handlers >> 5) & 7));
  }
}

// The picture's pixels: white (transparent in a sprite) and colours away from white.
Rgb PatternColour(uint8_t pattern, int32_t x, int32_t y) {
  switch (pattern % 6) {
    case 0:
      return kArtPalette[(x / 4 + y / 3 + pattern / 6) % 8];
    case 1:
      return (x + 2 * y + pattern) % 5 == 0 ? Rgb{255, 255, 255}
                                            : kArtPalette[(x / 3 + y / 2 + pattern) % 8];
    case 2:
      return Rgb{255, 255, 255};
    case 3:
      return ((x / 2) + (y / 2)) % 2 == 0 ? Rgb{255, 255, 255} : kArtPalette[pattern % 8];
    case 4:
      // Near-white: opaque at depth 24, white at depth 16.
      return (x + y) % 3 == 0 ? Rgb{252, 252, 252} : kArtPalette[(x + pattern) % 8];
    default:
      return x < 2 || y < 2 ? Rgb{255, 255, 255} : kArtPalette[(x * y + pattern) % 8];
  }
}

void Harness::NewPicture(Reader& r) {
  int32_t w = kPictureSizes[r.Byte() % 16];
  int32_t h = kPictureSizes[r.Byte() % 16];
  const int32_t depth = kPictureDepths[r.Byte() % 8];
  const uint8_t pattern = r.Byte();
  if (picturesMade_ >= kMaxPictures) return;
  ++picturesMade_;
  // Sizes the host refuses anyway are asked for as they are; the others are kept small enough.
  const bool refused = PictureRefused(w, h, depth);
  if (!refused && int64_t{w} * h > kMaxPictureArea) {
    if (w >= h) {
      h = static_cast<int32_t>(std::max<int64_t>(1, kMaxPictureArea / w));
    } else {
      w = static_cast<int32_t>(std::max<int64_t>(1, kMaxPictureArea / h));
    }
  }
  const Ref p = host_->MakePicture(
      w, h, depth, [pattern](int32_t x, int32_t y) { return PatternColour(pattern, x, y); });
  if (p != nullptr) pictures_.push_back(p);
}

void Harness::ReleaseOrHold(Reader& r, const Context& ctx, bool release) {
  const auto kind = static_cast<RefKind>(r.Byte() % kRefKindCount);
  Ref ref = nullptr;
  if (kind == kSpriteRef) ref = PickSprite(r, ctx);
  if (kind == kPictureRef) ref = PickPicture(r);
  if (kind == kFieldRef) {
    const int f = PickField(r, ctx);
    ref = f >= 0 ? fields_[f].ref : nullptr;
  }
  if (ref == nullptr || !host_->Alive(ref)) return;
  if (release) {
    if (host_->ProgramUses(ref) == 0) return;
    // A Sprite has no hook that tells the library it goes: a program that drops the last use of
    // a sprite that shows a picture closes it first, or the picture's use is lost with it.
    if (kind == kSpriteRef && host_->Uses(ref) == 1) CloseIfHolding(ref);
    host_->Release(ref);
  } else {
    host_->Hold(ref);
  }
}

// Closes a live free sprite that still holds a picture.
void Harness::CloseIfHolding(Ref sprite) {
  if (host_->ClassOf(sprite) != "Sprite" || !FreeWithPicture(sprite)) return;
  Call(sprite, "Close");
  Check("closing a free sprite");
}

void Harness::SetSprite(Reader& r, const Context& ctx) {
  const Ref s = PickSprite(r, ctx);
  const int prop = r.Byte() % 7;
  if (prop == 4) {
    const Ref p = PickPicture(r);
    if (s != nullptr) {
      Set(s, "Image", p);
    }
    return;
  }
  const int32_t v = r.Int();
  if (s == nullptr) return;
  Set(s, kSpriteProps[prop], v);
}

void Harness::GetSprite(Reader& r, const Context& ctx) {
  const Ref s = PickSprite(r, ctx);
  const int prop = r.Byte() % 7;
  if (s == nullptr) return;
  Count();
  host_->Get(s, kSpriteProps[prop]);
}

void Harness::SetField(Reader& r, const Context& ctx) {
  const int f = PickField(r, ctx);
  const int prop = r.Byte() % 11;
  if (prop == 1 || prop == 2) {
    const bool on = r.Byte() % 2 == 0;
    if (f >= 0) {
      Set(fields_[f].ref, kFieldProps[prop], on);
    }
    return;
  }
  if (prop == 3) {
    const Ref p = PickPicture(r);
    if (f >= 0 && ++rebuilds_ <= kMaxRebuilds) {
      Set(fields_[f].ref, "Backdrop", p);
    }
    return;
  }
  const int32_t v = r.Int();
  if (f < 0) return;
  if ((prop == 4 || (prop >= 5 && prop <= 8)) && ++rebuilds_ > kMaxRebuilds) return;
  if (prop >= 5 && prop <= 8) {
    SetSurface(f, prop == 5 ? 2 : prop == 6 ? 3 : prop == 7 ? 0 : 1, v);
    return;
  }
  Set(fields_[f].ref, kFieldProps[prop], v);
}

void Harness::GetField(Reader& r, const Context& ctx) {
  const int f = PickField(r, ctx);
  const int prop = r.Byte() % 11;
  if (f < 0) return;
  Count();
  host_->Get(fields_[f].ref, kFieldProps[prop]);
}

// The Surface properties, with the other side made small first when the rectangle would
// outgrow the work bounds.
void Harness::SetSurface(int f, int which, int32_t value) {
  static constexpr const char* kNames[4] = {"SurfaceLeft", "SurfaceTop", "SurfaceWidth",
                                            "SurfaceHeight"};
  const Ref ref = fields_[f].ref;
  if (which >= 2 && value > 0) {
    const zuno::Bounds b = host_->ControlBounds(ref);
    const int32_t other = which == 2 ? b.height : b.width;
    if (int64_t{value} * std::max(other, 0) > kMaxControlArea) {
      const int32_t small =
          static_cast<int32_t>(std::max<int64_t>(1, kMaxControlArea / std::min(value, 32767) / 2));
      Set(ref, kNames[which == 2 ? 3 : 2], std::min(small, 8));
    }
  }
  Set(ref, kNames[which], value);
}

void Harness::MoveControl(Reader& r, const Context& ctx) {
  const int f = PickField(r, ctx);
  const uint8_t sizes = r.Byte();
  const uint8_t offsets = r.Byte();
  if (f < 0 || host_->ClassOf(fields_[f].ref) != "Blitfield") return;
  host_->SetControlBounds(fields_[f].ref, Geometry(sizes, offsets));
}

void Harness::Method(int f, const char* name, std::vector<Value> args) {
  Call(fields_[f].ref, name, std::move(args));
}

void Harness::RunField(Reader& r, const Context& ctx) {
  const int f = PickField(r, ctx);
  const uint8_t cap = r.Byte();
  const uint8_t budget = r.Byte();
  if (f < 0) return;
  FieldRec& rec = fields_[f];
  const bool fresh = !Running(f);
  // A Run of this field may already be under way further out (stopped, or not yet looping):
  // this one counts its own frames, and the outer one's next frame follows this one's work.
  const int outerFrames = rec.framesThisRun;
  const int outerCap = rec.frameCap;
  const uint64_t serial = ++runsMade_;
  if (fresh) {
    rec.framesThisRun = 0;
    rec.frameCap = 1 + cap % 48;
    rec.runs.push_back(serial);
    StopLater(f, serial, 20 + budget % 200);
  }
  Method(f, "Run");
  if (!fresh) return;
  FieldRec& after = fields_[f];
  after.runs.pop_back();
  if (!after.runs.empty()) {
    after.framesThisRun = outerFrames;
    after.frameCap = outerCap;
  }
}

// After `delay` virtual ms, a dispatched message calls Stop on the field, and again every `delay`
// ms for as long as that Run call is under way: a Stop that came before the loop began (while
// Run's bounds check painted tiles, say) would otherwise leave it looping.
void Harness::StopLater(int f, uint64_t serial, DWORD delay) {
  host_->After(delay, [this, f, serial, delay] {
    host_->PostAction([this, f, serial, delay] {
      const std::vector<uint64_t>& runs = fields_[f].runs;
      if (std::find(runs.begin(), runs.end(), serial) == runs.end() || !LiveField(f)) return;
      Method(f, "Stop");
      StopLater(f, serial, delay);
    });
  });
}

void Harness::Update(int f) {
  Method(f, "Update");
}

void Harness::Scroll(int f, int32_t dx, int32_t dy) {
  if (++rebuilds_ > kMaxRebuilds) return;
  Method(f, "Scroll", {dx, dy});
}

void Harness::Post(Reader& r) {
  const Reader sub = r.Sub();
  if (posted_.size() >= 64) return;
  const size_t origin = sub.Offset();
  std::vector<uint8_t> program;
  Reader copy = sub;
  while (!copy.Done()) program.push_back(copy.Byte());
  posted_.push_back(std::move(program));
  const std::vector<uint8_t>* stored = &posted_.back();
  host_->PostAction([this, stored, origin] {
    ++dispatchDepth_;
    Exec(Reader(stored->data(), stored->size(), origin), Context{});
    --dispatchDepth_;
  });
}

void Harness::Arm(Reader& r) {
  const auto event = static_cast<EventKind>(r.Byte() % kEventCount);
  const int countdown = r.Byte() % 16;
  Reader sub = r.Sub();
  if (static_cast<int>(armed_.size()) >= kMaxArmed) return;
  Armed a{event, countdown, {}, sub.Offset()};
  while (!sub.Done()) a.program.push_back(sub.Byte());
  armed_.push_back(std::move(a));
}

void Harness::SetHandler(int f, HandlerKind kind, bool on, uint8_t step) {
  const Ref ref = fields_[f].ref;
  if (host_->ClassOf(ref) != "Blitfield") return;
  static constexpr const char* kNames[kEventCount] = {"NextFrame", "Collision", "PaintTile"};
  FieldRec& rec = fields_[f];
  EventKind event = static_cast<EventKind>(kind);
  if (kind == kUpdateInEveryNextFrame || kind == kScrollInEveryPaintTile ||
      kind == kRebuildInEveryPaintTile) {
    event = kind == kUpdateInEveryNextFrame ? kNextFrame : kPaintTile;
    if (kind == kUpdateInEveryNextFrame) {
      rec.updateInNextFrame = on;
    } else if (kind == kScrollInEveryPaintTile) {
      rec.scrollInPaintTile = on;
      rec.scroll = RunawayStep(step);
    } else {
      rec.rebuildInPaintTile = on;
    }
    if (!on) return;  // the handler stays
  } else if (kind == kHandlePaintTile) {
    rec.art = on;
  }
  if (!on) {
    host_->ClearEvent(ref, kNames[event]);
    return;
  }
  switch (event) {
    case kNextFrame:
      host_->OnEvent(ref, "NextFrame", [this, f](Ref) { OnNextFrame(f); });
      break;
    case kCollision:
      host_->OnEvent(ref, "Collision", [this, f](Ref, Ref s1, Ref s2) { OnCollision(f, s1, s2); });
      break;
    default:
      host_->OnEvent(ref, "PaintTile", [this, f](Ref, Ref g, int32_t xpos, int32_t ypos) {
        OnPaintTile(f, g, xpos, ypos);
      });
      break;
  }
}

// A crowd over the field's view where it is scrolled to now (script.h, kCrowd).
void Harness::Crowd(Reader& r, const Context& ctx) {
  const int f = PickField(r, ctx);
  const Ref p = PickPicture(r);
  const int want = 1 + r.Byte();
  const int32_t margin = CrowdMargin(r.Byte());
  const uint8_t seed = r.Byte();
  if (f < 0) return;
  const Ref ref = fields_[f].ref;
  Count();
  const int64_t left = int64_t{host_->Get(ref, "ScrollX").integer} - margin;
  Count();
  const int64_t top = int64_t{host_->Get(ref, "ScrollY").integer} - margin;
  const zuno::Bounds b = host_->ControlBounds(ref);
  const auto boxW = static_cast<uint32_t>(std::max<int64_t>(1, int64_t{b.width} + 2 * margin));
  const auto boxH = static_cast<uint32_t>(std::max<int64_t>(1, int64_t{b.height} + 2 * margin));
  CrowdRandom rnd(seed);
  for (int k = 0; k < want && crowdMade_ < kMaxCrowdSprites && LiveField(f); ++k) {
    ++crowdMade_;
    const auto x =
        static_cast<int32_t>(std::clamp<int64_t>(left + rnd.Below(boxW), INT32_MIN, INT32_MAX));
    const auto y =
        static_cast<int32_t>(std::clamp<int64_t>(top + rnd.Below(boxH), INT32_MIN, INT32_MAX));
    const Ref s = Call(fields_[f].ref, "NewSprite", {p, x, y}).ref;
    if (s == nullptr || host_->ClassOf(s) != "Sprite") continue;
    sprites_.push_back(s);
    Set(s, "Group", 1 + k % 2);
    if ((seed & 1) != 0) {
      Set(s, "Priority", want - k);
    } else if ((seed & 2) != 0) {
      Set(s, "Priority", static_cast<int32_t>(rnd.Below(4)));
    }
  }
}

// Every sprite on the field a small step, written as X and Y (script.h, kCrowdMove).
void Harness::CrowdMove(Reader& r, const Context& ctx) {
  const int f = PickField(r, ctx);
  const uint8_t seed = r.Byte();
  if (f < 0 || ++crowdMoves_ > kMaxCrowdMoves) return;
  CrowdRandom rnd(seed);
  std::set<Ref> seen;
  const std::vector<Ref> sprites = sprites_;  // handlers are not run by property writes
  for (const Ref s : sprites) {
    if (!seen.insert(s).second || host_->ClassOf(s) != "Sprite" || !OnField(s, f)) continue;
    const fuzz::Step step = CrowdStep(rnd);
    for (const char* axis : {"X", "Y"}) {
      Count();
      const int64_t at = host_->Get(s, axis).integer;
      const int64_t to = at + (axis[0] == 'X' ? step.dx : step.dy);
      Set(s, axis, static_cast<int32_t>(std::clamp<int64_t>(to, INT32_MIN, INT32_MAX)));
    }
  }
}

void Harness::Invalidate(int w, bool raw) {
  if (raw) {
    host_->Invalidate(*windows_[w].window);
    return;
  }
  // What WM_PAINT does, as a program action: the window's controls redraw when it is dispatched.
  zuno::Window* window = windows_[w].window;
  host_->PostAction([this, window] {
    if (!window->open()) return;
    const std::vector<Ref> controls = window->controls();
    for (const Ref c : controls) {
      if (host_->ClassOf(c) == "Blitfield") {
        Count();
        host_->Redraw(c);
      }
    }
    Check("redraw of a window");
  });
}

// ---------------------------------------------------------------------------------------------
// [handlers]

void Harness::OnNextFrame(int f) {
  ++frames_;
  if (Running(f)) {
    ++fields_[f].framesThisRun;
    if (fields_[f].framesThisRun >= fields_[f].frameCap || frames_ >= kMaxFrames) {
      Method(f, "Stop");
    }
  }
  Context ctx;
  ctx.field = f;
  RunArmed(kNextFrame, ctx);
  // Unguarded: the library's bound on nested frames is what ends it.
  if (fields_[f].updateInNextFrame && LiveField(f) && runawayUpdates_ < kMaxRunawayUpdates) {
    ++runawayUpdates_;
    Method(f, "Update");
  }
}

void Harness::OnCollision(int f, Ref s1, Ref s2) {
  Context ctx;
  ctx.field = f;
  ctx.s1 = s1;
  ctx.s2 = s2;
  RunArmed(kCollision, ctx);
}

void Harness::OnPaintTile(int f, Ref g, int32_t xpos, int32_t ypos) {
  const FieldRec& rec = fields_[f];
  if (rec.art && g != nullptr && host_->Alive(g) && LiveField(f)) {
    const bool backdrop = host_->Get(rec.ref, "Backdrop").ref != nullptr;
    const TileArt art = ArtOf(xpos, ypos, rec.artSeed, backdrop);
    if (art.fill) host_->FillRect(g, 0, 0, 64, 64, art.fillColour);
    if (art.rect) host_->FillRect(g, art.x, art.y, art.w, art.h, art.rectColour);
  }
  Context ctx;
  ctx.field = f;
  RunArmed(kPaintTile, ctx);
  // On every event, by the habit's step: the library's bound on nested scrolls is what ends it.
  const FieldRec& now = fields_[f];
  if (now.scrollInPaintTile && LiveField(f) && runawayScrolls_ < kMaxRunawayScrolls) {
    ++runawayScrolls_;
    Method(f, "Scroll", {now.scroll.dx, now.scroll.dy});
  }
  // A rebuild inside the build that raised the event: the library's bound on nested builds ends
  // it.
  FieldRec& again = fields_[f];
  if (again.rebuildInPaintTile && LiveField(f) && runawayRebuilds_ < kMaxRunawayRebuilds) {
    ++runawayRebuilds_;
    const int32_t depth = again.rebuildDepth;
    again.rebuildDepth = depth == 16 ? 32 : 16;
    Set(again.ref, "Depth", depth);
  }
}

// Every armed program of this event whose countdown ran out, each once.
void Harness::RunArmed(EventKind event, const Context& ctx) {
  for (size_t i = 0; i < armed_.size();) {
    if (armed_[i].event != event || armed_[i].countdown-- > 0) {
      ++i;
      continue;
    }
    std::vector<uint8_t> program = std::move(armed_[i].program);
    const size_t origin = armed_[i].origin;
    armed_.erase(armed_.begin() + static_cast<std::ptrdiff_t>(i));
    Exec(Reader(program.data(), program.size(), origin), ctx);
  }
}

// ---------------------------------------------------------------------------------------------
// [selection]

bool Harness::LiveField(int f) const {
  return f >= 0 && f < static_cast<int>(fields_.size()) && host_->Alive(fields_[f].ref) &&
         host_->ClassOf(fields_[f].ref) == "Blitfield";
}

BlitfieldState* Harness::State(int f) const {
  if (!LiveField(f)) return nullptr;
  return reinterpret_cast<BlitfieldState*>(host_->RecordOf(fields_[f].ref));
}

int Harness::PickWindow(Reader& r, bool open) {
  const uint8_t b = r.Byte();
  std::vector<int> candidates;
  for (size_t i = 0; i < windows_.size(); ++i) {
    if (!open || windows_[i].window->open()) candidates.push_back(static_cast<int>(i));
  }
  if (candidates.empty()) return -1;
  return candidates[b % candidates.size()];
}

int Harness::PickField(Reader& r, const Context& ctx) {
  const uint8_t b = r.Byte();
  if (ctx.field >= 0 && b % 4 == 0 && LiveField(ctx.field)) return ctx.field;
  std::vector<int> candidates;
  for (size_t i = 0; i < fields_.size(); ++i) {
    if (LiveField(static_cast<int>(i))) candidates.push_back(static_cast<int>(i));
  }
  if (candidates.empty()) return -1;
  return candidates[(b / 4) % candidates.size()];
}

Ref Harness::PickSprite(Reader& r, const Context& ctx) {
  const uint8_t b = r.Byte();
  auto live = [this](Ref s) { return s != nullptr && host_->ClassOf(s) == "Sprite"; };
  if (b % 8 == 1 && live(ctx.s1)) return ctx.s1;
  if (b % 8 == 2 && live(ctx.s2)) return ctx.s2;
  std::vector<Ref> candidates;
  std::set<Ref> seen;
  for (const Ref s : sprites_) {
    if (live(s) && seen.insert(s).second) candidates.push_back(s);
  }
  if (candidates.empty()) return nullptr;
  return candidates[(b / 8) % candidates.size()];
}

Ref Harness::PickPicture(Reader& r) {
  const uint8_t b = r.Byte();
  if (b % 8 == 0) return nullptr;
  std::vector<Ref> candidates;
  for (const Ref p : pictures_) {
    if (host_->Alive(p) && host_->FormatOf(p).width > 0) candidates.push_back(p);
  }
  if (candidates.empty()) return nullptr;
  return candidates[(b / 8) % candidates.size()];
}

// ---------------------------------------------------------------------------------------------
// [oracles]

void Harness::Check(const char* what) {
  if (!side_->oracles) return;
  std::vector<Ref> fieldRefs;
  for (const FieldRec& f : fields_) fieldRefs.push_back(f.ref);
  const std::string problem = CheckStructure(*host_, fieldRefs, sprites_, expected_);
  if (!problem.empty()) Fail(std::string("after ") + what + ": " + problem);
}

// ---------------------------------------------------------------------------------------------
// [facts]

template <typename Read>
bool Harness::Fact(const Read& read) {
  std::vector<uint8_t>& facts = *side_->facts;
  if (!side_->replayFacts) {
    const bool fact = read();
    facts.push_back(fact ? 1 : 0);
    return fact;
  }
  if (nextFact_ >= facts.size()) {
    side_->factsRanOut = true;
    return false;
  }
  return facts[nextFact_++] != 0;
}

// Whether the field's Run loop is under way (its `running` flag).
bool Harness::Running(int f) {
  if (!LiveField(f)) return false;
  return Fact([&] { return State(f)->running != 0; });
}

bool Harness::FreeWithPicture(Ref sprite) {
  return Fact([&] {
    const auto* s = reinterpret_cast<const SpriteData*>(host_->RecordOf(sprite));
    return s->owner == nullptr && s->picture != nullptr;
  });
}

// Whether the sprite is attached to field f.
bool Harness::OnField(Ref sprite, int f) {
  if (!LiveField(f)) return false;
  return Fact([&] {
    const auto* s = reinterpret_cast<const SpriteData*>(host_->RecordOf(sprite));
    return s->owner == State(f);
  });
}

}  // namespace

void PlaySide(const uint8_t* data, size_t size, Side* side) {
  Harness harness(data, size, side);
  harness.Run();
}

}  // namespace fuzz
