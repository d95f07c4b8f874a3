// A small plug-in for testing the host emulator itself: a class "Thing" and a control "Panel"
// whose methods exercise every entry, some of them wrongly on purpose (a use dropped twice, a
// leaked picture, a dead reference, a description never unlocked, bytes written outside the
// record). The environment variable FAKE_SCENARIO picks other registrations: "bad" (records the
// host must refuse or trim), "v7" (a wrong interface version), "order" (the control before the
// class it names). Entries are looked up at every use, nothing is cached.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "hostapi/host_interface.h"
#include "platform/win32.h"

#if defined(_WIN32)
#define FAKE_EXPORT __declspec(dllexport)
#else
// Keeps the entry function visible by name even when the build hides symbols by default.
#define FAKE_EXPORT __attribute__((visibility("default")))
#endif

namespace {

// Set by ZUNOPluginMain. Until then Entry returns null and the helpers below do nothing.
HostResolver gResolver = nullptr;
int gLoads = 0;  // ZUNOPluginMain calls in this load of the library

// F has to be the function pointer type that belongs to the name; the cast hides a mismatch from
// the compiler. The result is null without a resolver or when the resolver returns null, so
// callers test it before the call.
template <typename F>
F Entry(const char* name) {
  return gResolver != nullptr ? reinterpret_cast<F>(gResolver(name)) : nullptr;
}

void Lock(HostRef r) {
  if (auto f = Entry<ZUNOLockObjectFn>("ZUNOLockObject")) f(r);
}
void Unlock(HostRef r) {
  if (auto f = Entry<ZUNOUnlockObjectFn>("ZUNOUnlockObject")) f(r);
}
// The new picture comes with one use, which the caller owns and has to unlock or pass on.
HostRef NewPicture(int32_t w, int32_t h, int32_t depth) {
  auto f = Entry<newPictureFn>("newPicture");
  return f != nullptr ? f(w, h, depth) : nullptr;
}
// The graphics carries a use of its own, apart from the picture's, and the callers here unlock it
// when they have finished drawing.
HostRef PictureGraphics(HostRef p) {
  auto f = Entry<pluginPictureGraphicsGetterFn>("pluginPictureGraphicsGetter");
  return f != nullptr ? f(p) : nullptr;
}
HDC GraphicsDC(HostRef g) {
  auto f = Entry<ZUNOGraphicsDCFn>("ZUNOGraphicsDC");
  return f != nullptr ? static_cast<HDC>(f(g)) : nullptr;
}
void Bounds(HostRef self, HostRect* r) {
  *r = HostRect{0, 0, 0, 0};
  // The rectangle was zeroed first, so a failed lookup leaves an empty one and not stale stack
  // bytes.
  if (auto f = Entry<GetControlBoundsFn>("GetControlBounds")) f(self, r);
}

// ---- Thing ----

struct ThingData {
  // This is the plug-in's part of each Thing. Direct properties are registered with offsetof into
  // it, so moving a field is picked up by itself, but changing a field's type must go with its
  // declared type.
  int32_t count;
  uint8_t flag;
  // Holds one use of the picture while set; PicSetter is where it changes.
  HostRef pic;
  // Shared by Scaled and Odd: setting Odd to true overwrites it with 1, after which Scaled reads
  // 3.
  int32_t stored;
  int32_t constructed;
};

// The code here zeroes the data offset and later reads it back, so the host has to fill it in at
// registration. The array must therefore stay in place for as long as instances are used.
RecordWord ThingRecords[zuno::class_record::kWords];
RecordWord& ThingOffset() {
  return ThingRecords[zuno::class_record::kDataOffset];
}
// Adds the data offset to the instance's address. It is meaningful once the class is registered.
ThingData* ThingOf(HostRef self) {
  return reinterpret_cast<ThingData*>(reinterpret_cast<uint8_t*>(self) + ThingOffset());
}

void ZUNO_CALL ThingConstructor(HostRef self) noexcept {
  ThingOf(self)->constructed = 1;
}

void ZUNO_CALL PicSetter(HostRef self, int32_t, HostRef value) noexcept {
  ThingData* t = ThingOf(self);
  // The new picture is locked before the old one is unlocked. If both are the same picture with a
  // single use, the other order would take it to zero and lose it before the lock.
  Lock(value);
  Unlock(t->pic);
  t->pic = value;
}
int32_t ZUNO_CALL ScaledGetter(HostRef self, int32_t param) noexcept {
  // The param comes from the property's row. With 3 there, a stored 14 reads as 42.
  return ThingOf(self)->stored * param;
}
void ZUNO_CALL ScaledSetter(HostRef self, int32_t, int32_t value) noexcept {
  ThingOf(self)->stored = value;
}
// Declared Boolean: only the low byte counts, the bits above it are noise on purpose.
int32_t ZUNO_CALL OddGetter(HostRef self, int32_t) noexcept {
  return 0x100 | (ThingOf(self)->stored & 1);
}
void ZUNO_CALL OddSetter(HostRef self, int32_t, uint8_t value) noexcept {
  ThingOf(self)->stored = value != 0 ? 1 : 0;
}

int32_t ZUNO_CALL Add(HostRef, int32_t a, int32_t b) noexcept {
  // Adding in 64 bits avoids signed overflow, which is undefined in 32. The cast then keeps the
  // low 32 bits.
  return static_cast<int32_t>(static_cast<int64_t>(a) + b);
}
int32_t ZUNO_CALL IsOdd(HostRef, int32_t n) noexcept {
  // For 4 this is 0x100, which is non-zero as a whole word although its low byte says false.
  return 0x100 | (n & 1);
}
uint8_t ZUNO_CALL Invert(HostRef, uint8_t b) noexcept {
  return b != 0 ? 0 : 1;
}
int32_t ZUNO_CALL Mix(HostRef, int32_t a, uint8_t b, HostRef p, int32_t c) noexcept {
  return a * 100 + (b != 0 ? 10 : 0) + (p != nullptr ? 1 : 0) + c * 1000;
}
HostRef ZUNO_CALL Echo(HostRef, HostRef p) noexcept {
  // The reference returned needs a use for the caller, beside the one the caller already has on
  // the argument.
  Lock(p);
  return p;
}
HostRef ZUNO_CALL Spawn(HostRef) noexcept {
  auto f = Entry<PluginNewInstanceFn>("PluginNewInstance");
  // The new instance's use passes straight to the caller, so no Lock is needed as in Echo.
  return f != nullptr ? f("Thing") : nullptr;
}
HostRef ZUNO_CALL Borrow(HostRef self) noexcept {
  return self;
}  // no use for the caller
// Takes away one use on balance: a picture that starts with one goes to 2, 1 and 0.
void ZUNO_CALL UnlockTwice(HostRef, HostRef p) noexcept {
  Lock(p);
  Unlock(p);
  Unlock(p);
}
void ZUNO_CALL LeakPicture(HostRef) noexcept {
  (void)NewPicture(4, 4, 32);
}
void ZUNO_CALL LockDead(HostRef) noexcept {
  // NewPicture gives one use and the Unlock takes it away, so the Lock that follows is handed a
  // dead reference.
  HostRef p = NewPicture(2, 2, 32);
  Unlock(p);
  Lock(p);
}
void ZUNO_CALL UnlockDead(HostRef) noexcept {
  HostRef p = NewPicture(2, 2, 32);
  Unlock(p);
  Unlock(p);
}
void ZUNO_CALL ForgetUnlock(HostRef, HostRef p) noexcept {
  int32_t d[zuno::kDescriptionWords] = {};
  if (auto f = Entry<lockPictureDescriptionFn>("lockPictureDescription")) f(p, d);
}
void ZUNO_CALL ExtraUnlock(HostRef, HostRef p) noexcept {
  if (auto f = Entry<unlockPictureDescriptionFn>("unlockPictureDescription")) f(p);
}
int32_t ZUNO_CALL Describe(HostRef, HostRef p) noexcept {
  int32_t d[zuno::kDescriptionWords] = {};
  if (auto f = Entry<lockPictureDescriptionFn>("lockPictureDescription")) f(p, d);
  if (auto f = Entry<unlockPictureDescriptionFn>("unlockPictureDescription")) f(p);
  // The words are read from the local copy, so the description may be unlocked by now. A picture 3
  // wide and 2 high gives 3002; if the lookup fails, the zeroed array gives 0.
  return d[zuno::kDescriptionWidth] * 1000 + d[zuno::kDescriptionHeight];
}
void ZUNO_CALL Scribble(HostRef self, uint8_t before) noexcept {
  // Both writes fall just outside the record, one byte before its start or on the first byte after
  // it. sizeof counts trailing padding, so the second is past that too.
  uint8_t* record = reinterpret_cast<uint8_t*>(ThingOf(self));
  if (before != 0) {
    record[-1] = 0;
  } else {
    record[sizeof(ThingData)] = 0;
  }
}
void ZUNO_CALL DrawAt(HostRef, HostRef p, HostRef target, int32_t x, int32_t y) noexcept {
  int32_t d[zuno::kDescriptionWords] = {};
  if (auto f = Entry<lockPictureDescriptionFn>("lockPictureDescription")) f(p, d);
  if (auto f = Entry<unlockPictureDescriptionFn>("unlockPictureDescription")) f(p);
  HostRef g = PictureGraphics(target);
  // The order is top, left, bottom, right, in 16 bits. A picture 4 wide and 3 high drawn at x 5, y
  // 7 gives {7, 5, 10, 9}.
  HostRect r{static_cast<int16_t>(y), static_cast<int16_t>(x),
             static_cast<int16_t>(y + d[zuno::kDescriptionHeight]),
             static_cast<int16_t>(x + d[zuno::kDescriptionWidth])};
  if (auto f = Entry<drawPicturePrimitiveFn>("drawPicturePrimitive")) f(GraphicsDC(g), p, &r, 0);
  Unlock(g);
}
void ZUNO_CALL DrawWrong(HostRef, HostRef p) noexcept {
  HostRef g = PictureGraphics(p);
  // One row high and 1000 wide, drawn onto the picture's own graphics, with 3 as the last argument
  // where DrawAt passes 0.
  HostRect r{0, 0, 1, 1000};
  if (auto f = Entry<drawPicturePrimitiveFn>("drawPicturePrimitive")) f(GraphicsDC(g), p, &r, 3);
  Unlock(g);
}
void ZUNO_CALL LeakDC(HostRef) noexcept {
  (void)CreateCompatibleDC(nullptr);
}
void ZUNO_CALL StealSelection(HostRef, HostRef p) noexcept {
  HostRef g = PictureGraphics(p);
  void* bits = nullptr;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 1;
  // A negative height makes the bitmap top-down.
  info.bmiHeader.biHeight = -1;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  HBITMAP mine = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  SelectObject(GraphicsDC(g), mine);  // and never put back
  Unlock(g);
  DeleteObject(mine);
}
int32_t ZUNO_CALL Loads(HostRef) noexcept {
  return gLoads;
}
uint8_t ZUNO_CALL AskUnknown(HostRef) noexcept {
  // Asks the resolver directly, since there is no function type for this name. The result is 1 if
  // the host claims to have the entry.
  return gResolver != nullptr && gResolver("NoSuchEntry") != nullptr ? 1 : 0;
}

// Built at run time: the texts and functions are addresses.
template <typename F>
RecordWord Fn(F* f) {
  return reinterpret_cast<RecordWord>(f);
}
RecordWord Tx(const char* t) {
  // Just the address is stored, so the text must outlive the record. The string literals passed
  // here do.
  return reinterpret_cast<RecordWord>(t);
}

// Stands in a getter or setter word to say that the host should use the record field at param. It
// differs from 0, which the "bad" scenario puts in a getter word.
constexpr RecordWord kNo = zuno::kNoFunction;

RecordWord gThingProperties[6][zuno::property::kWords];
// Method does not check for room. BuildThing fills 21 of the 24 rows, so more than three further
// methods need a larger array.
RecordWord gThingMethods[24][zuno::method::kWords];
int gThingMethodCount = 0;

// Fills one row in the fixed word order. The last word has two meanings: a field offset where an
// accessor is kNo, and a value handed to the accessor functions otherwise.
void Property(RecordWord* w, const char* group, const char* name, const char* type,
              RecordWord flags, RecordWord getter, RecordWord setter, RecordWord param) {
  w[0] = group != nullptr ? Tx(group) : 0;
  w[1] = Tx(name);
  w[2] = Tx(type);
  w[3] = flags;
  w[4] = getter;
  w[5] = setter;
  w[6] = param;
}

void Method(RecordWord (*list)[zuno::method::kWords], int* count, RecordWord fn,
            const char* declaration) {
  list[*count][0] = fn;
  list[*count][1] = 0;
  list[*count][2] = Tx(declaration);
  ++*count;
}

void BuildThing(bool bad) {
  auto* p = gThingProperties;
  // The host tests find Count and Flag by their index, so these two rows must stay first.
  Property(p[0], nullptr, "Count", "Integer", 0, kNo, kNo, offsetof(ThingData, count));
  Property(p[1], nullptr, "Flag", "Boolean", 2, kNo, kNo, offsetof(ThingData, flag));
  Property(p[2], "Appearance", "Pic", "Picture", 0, kNo, Fn(PicSetter), offsetof(ThingData, pic));
  Property(p[3], nullptr, "Scaled", "Integer", 0, Fn(ScaledGetter), Fn(ScaledSetter), 3);
  Property(p[4], nullptr, "Odd", "Boolean", 0, Fn(OddGetter), Fn(OddSetter), 0);
  Property(p[5], nullptr, "Constructed", "Integer", 0, kNo, kNo, offsetof(ThingData, constructed));
  if (bad) {
    // The bad rows replace good ones in place, so the count of 6 still holds. They bring a type
    // named "Text" with flags 5, a getter of 0, and an Integer that starts two bytes before the
    // end of the record and so runs two bytes past it.
    Property(p[1], nullptr, "Flag", "Text", 5, kNo, kNo, offsetof(ThingData, flag));
    Property(p[3], nullptr, "Scaled", "Integer", 0, 0, Fn(ScaledSetter), 3);
    Property(p[5], nullptr, "Constructed", "Integer", 0, kNo, kNo, sizeof(ThingData) - 2);
  }
  auto* m = gThingMethods;
  int& n = gThingMethodCount;
  // Starting again from zero lets a repeated ZUNOPluginMain call overwrite the rows and not append
  // to them.
  n = 0;
  Method(m, &n, Fn(Add), "Add(a as Integer, b As Integer) as Integer");
  Method(m, &n, Fn(IsOdd), "IsOdd(n as Integer) as Boolean");
  Method(m, &n, Fn(Invert), "Invert(b as Boolean) AS Boolean");
  Method(m, &n, Fn(Mix), "Mix(a as Integer, b as Boolean, p as Picture, c as Integer) as Integer");
  Method(m, &n, Fn(Echo), "Echo(p as Picture) as Picture");
  Method(m, &n, Fn(Spawn), "Spawn as Thing");
  Method(m, &n, Fn(Borrow), "Borrow() as Thing");
  Method(m, &n, Fn(UnlockTwice), "UnlockTwice(p as Picture)");
  Method(m, &n, Fn(LeakPicture), "LeakPicture");
  Method(m, &n, Fn(LockDead), "LockDead");
  Method(m, &n, Fn(UnlockDead), "UnlockDead");
  Method(m, &n, Fn(ForgetUnlock), "ForgetUnlock(p as Picture)");
  Method(m, &n, Fn(ExtraUnlock), "ExtraUnlock(p as Picture)");
  Method(m, &n, Fn(Describe), "Describe(p as Picture) as Integer");
  Method(m, &n, Fn(Scribble), "Scribble(before as Boolean)");
  Method(m, &n, Fn(DrawAt), "DrawAt(p as Picture, target as Picture, x as Integer, y as Integer)");
  Method(m, &n, Fn(DrawWrong), "DrawWrong(p as Picture)");
  Method(m, &n, Fn(LeakDC), "LeakDC");
  Method(m, &n, Fn(StealSelection), "StealSelection(p as Picture)");
  Method(m, &n, Fn(Loads), "Loads as Integer");
  Method(m, &n, Fn(AskUnknown), "AskUnknown as Boolean");
  if (bad) {
    // Rows 8 and 9 are LeakPicture and LockDead by their place in the list above; a method
    // inserted before them shifts these indexes. One text lacks its closing bracket, the other
    // names an unknown type.
    m[8][2] = Tx("LeakPicture(");
    m[9][2] = Tx("LockDead(x as Strange)");
  }

  RecordWord* r = ThingRecords;
  // This also wipes the data offset from an earlier registration, so the record has to be
  // registered again before ThingOf is used.
  std::memset(r, 0, sizeof ThingRecords);
  r[zuno::class_record::kVersion] = zuno::kInterfaceVersion;
  r[zuno::class_record::kName] = Tx("Thing");
  r[zuno::class_record::kDataSize] = sizeof(ThingData);
  r[zuno::class_record::kConstructor] = Fn(ThingConstructor);
  r[zuno::class_record::kProperties] = reinterpret_cast<RecordWord>(gThingProperties);
  r[zuno::class_record::kPropertyCount] = 6;
  r[zuno::class_record::kMethods] = reinterpret_cast<RecordWord>(gThingMethods);
  r[zuno::class_record::kMethodCount] = static_cast<RecordWord>(n);
  if (bad) r[zuno::class_record::kWords - 1] = 7;
}

// ---- Panel ----

struct PanelData {
  int32_t opens;
  int32_t redraws;
  int32_t closes;
  int32_t constructed;
  // Counts the turns of the loop in Spin and is not reset there, so it adds up over several calls.
  int32_t passes;
  // Links Spin and Stop. Stop runs from a message dispatched inside Spin's loop, while Spin is
  // still on the stack.
  uint8_t stop;
};

RecordWord PanelRecords[zuno::control_record::kWords];
RecordWord gPanelHooks[zuno::hook::kWords];
RecordWord gPanelProperties[5][zuno::property::kWords];
RecordWord gPanelMethods[12][zuno::method::kWords];
// The declaration is written here and the token is left at zero for the host to fill in; Handler
// reads it at every event.
RecordWord gPanelEvents[3][zuno::event::kWords];

PanelData* PanelOf(HostRef self) {
  return reinterpret_cast<PanelData*>(reinterpret_cast<uint8_t*>(self) +
                                      PanelRecords[zuno::control_record::kDataOffset]);
}

void ZUNO_CALL PanelConstructor(HostRef self) noexcept {
  PanelOf(self)->constructed = 1;
}
void ZUNO_CALL PanelOpen(HostRef self) noexcept {
  ++PanelOf(self)->opens;
}
void ZUNO_CALL PanelClose(HostRef self) noexcept {
  ++PanelOf(self)->closes;
}

// Paints the control's rectangle white: black picture, NOTSRCCOPY.
void ZUNO_CALL PanelRedraw(HostRef self) noexcept {
  ++PanelOf(self)->redraws;
  HostRect b;
  Bounds(self, &b);
  const int32_t w = b.right - b.left, h = b.bottom - b.top;
  HostRef g = nullptr;
  if (auto f = Entry<ZUNOGetControlGraphicsFn>("ZUNOGetControlGraphics")) g = f(self);
  HostRef p = NewPicture(w, h, 32);
  HostRef pg = PictureGraphics(p);
  // The bounds serve as the destination in the control's graphics, while the source starts at 0, 0
  // because the picture is just as large as the control. Inverting black, 0, gives white, 255.
  BitBlt(GraphicsDC(g), b.left, b.top, w, h, GraphicsDC(pg), 0, 0, NOTSRCCOPY);
  Unlock(pg);
  Unlock(p);
  Unlock(g);
}

// One getter serves several properties, told apart by param. With left 10, top 20, right 50 and
// bottom 40, the params 0 to 3 give 10, 20, 40 and 20.
int32_t ZUNO_CALL SideGetter(HostRef self, int32_t param) noexcept {
  HostRect b;
  Bounds(self, &b);
  switch (param) {
    case 0:
      return b.left;
    case 1:
      return b.top;
    case 2:
      return b.right - b.left;
    default:
      return b.bottom - b.top;
  }
}
void ZUNO_CALL SideSetter(HostRef self, int32_t param, int32_t value) noexcept {
  // The new value goes to the host and is not kept in PanelData, so SideGetter reads it back
  // through the bounds.
  if (auto f = Entry<ctlPosSetterFn>("ctlPosSetter")) f(self, param, value);
}

void ZUNO_CALL Spin(HostRef self) noexcept {
  PanelData* d = PanelOf(self);
  // Cleared on entry, so a Stop made before Spin has no effect; it has to come while the loop
  // runs.
  d->stop = 0;
  // Each pass reads the clock, takes at most one message and then polls the button. The clock
  // value is dropped, but the read matters: under the host's virtual clock it moves time on, so
  // scheduled actions can come due.
  while (d->stop == 0) {
    (void)GetTickCount();
    ++d->passes;
    MSG msg;
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    // The top bit means the button is down at this moment, whether or not a message about it was
    // taken.
    if ((GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0) d->stop = 1;
  }
}
void ZUNO_CALL Stop(HostRef self) noexcept {
  PanelOf(self)->stop = 1;
}
uint8_t ZUNO_CALL KeyState(HostRef, int32_t vk) noexcept {
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  // The mask keeps the index within the 256 entries, and 0x80 is the bit for a key that is down.
  return (keys[vk & 0xFF] & 0x80) != 0 ? 1 : 0;
}
// Turns a row index of gPanelEvents into the host's function for that event. Null means there is
// nothing to call.
HostProc Handler(HostRef self, int event) {
  auto f = Entry<GetEventInstanceFn>("GetEventInstance");
  return f != nullptr ? f(self, gPanelEvents[event][zuno::event::kToken]) : nullptr;
}
void ZUNO_CALL Fire(HostRef self, int32_t n) noexcept {
  // The cast has to agree with the declaration in the same row of gPanelEvents, with the instance
  // added in front. The compiler cannot check this.
  if (auto h = reinterpret_cast<void(ZUNO_CALL*)(HostRef, int32_t)>(Handler(self, 0))) h(self, n);
}
void ZUNO_CALL FirePair(HostRef self, HostRef a, HostRef b) noexcept {
  if (auto h = reinterpret_cast<void(ZUNO_CALL*)(HostRef, HostRef, HostRef)>(Handler(self, 1))) {
    h(self, a, b);
  }
}
void ZUNO_CALL FirePaint(HostRef self, int32_t x) noexcept {
  HostRef p = NewPicture(8, 8, 32);
  HostRef g = PictureGraphics(p);
  using PaintFn = void(ZUNO_CALL*)(HostRef, HostRef, int32_t, uint8_t);
  // The picture and its graphics live until the handler returns; a handler that wants the graphics
  // for longer needs its own use.
  if (auto h = reinterpret_cast<PaintFn>(Handler(self, 2))) h(self, g, x, 1);
  Unlock(g);
  Unlock(p);
}
void ZUNO_CALL BadToken(HostRef self) noexcept {
  // The token is made up here and not read from gPanelEvents.
  if (auto f = Entry<GetEventInstanceFn>("GetEventInstance")) (void)f(self, 12345);
}
void ZUNO_CALL BadIndex(HostRef self) noexcept {
  // SideGetter and the registered properties work with indexes from 0 to 3; 7 lies outside them.
  if (auto f = Entry<ctlPosSetterFn>("ctlPosSetter")) f(self, 7, 1);
}
uint8_t ZUNO_CALL Runtime(HostRef) noexcept {
  auto f = Entry<ZUNOinRuntimeFn>("ZUNOinRuntime");
  return f != nullptr ? f() : 0;
}
void ZUNO_CALL Say(HostRef, int32_t n) noexcept {
  OutputDebugStringA(n == 0 ? "zero\n" : "not zero\n");
}

void BuildPanel(bool bad) {
  std::memset(gPanelHooks, 0, sizeof gPanelHooks);
  gPanelHooks[zuno::hook::kConstructor] = Fn(PanelConstructor);
  gPanelHooks[zuno::hook::kRedraw] = Fn(PanelRedraw);
  gPanelHooks[zuno::hook::kOpen] = Fn(PanelOpen);
  gPanelHooks[zuno::hook::kClose] = Fn(PanelClose);
  auto* p = gPanelProperties;
  Property(p[0], "Behavior", "Opens", "Integer", 0, kNo, kNo, offsetof(PanelData, opens));
  Property(p[1], "Behavior", "Redraws", "Integer", 0, kNo, kNo, offsetof(PanelData, redraws));
  Property(p[2], "Behavior", "Closes", "Integer", 0, kNo, kNo, offsetof(PanelData, closes));
  Property(p[3], "Appearance", "Wide", "Integer", 0, Fn(SideGetter), Fn(SideSetter), 2);
  Property(p[4], "Appearance", "Left", "Integer", 0, Fn(SideGetter), Fn(SideSetter), 0);
  int n = 0;
  auto* m = gPanelMethods;
  Method(m, &n, Fn(Spin), "Spin");
  Method(m, &n, Fn(Stop), "Stop");
  Method(m, &n, Fn(KeyState), "KeyState(vk as Integer) as Boolean");
  Method(m, &n, Fn(Fire), "Fire(n as Integer)");
  Method(m, &n, Fn(FirePair), "FirePair(a as Thing, b as Thing)");
  Method(m, &n, Fn(FirePaint), "FirePaint(x as Integer)");
  Method(m, &n, Fn(BadToken), "BadToken");
  Method(m, &n, Fn(BadIndex), "BadIndex");
  Method(m, &n, Fn(Runtime), "Runtime as Boolean");
  Method(m, &n, Fn(Say), "Say(n as Integer)");
  std::memset(gPanelEvents, 0, sizeof gPanelEvents);
  // The row numbers are the indexes that Fire, FirePair and FirePaint pass to Handler, so rows and
  // callers must change together.
  gPanelEvents[0][0] = Tx("Ping(n as Integer)");
  gPanelEvents[1][0] = Tx("Pair(a as Thing, b As Thing)");
  gPanelEvents[2][0] = Tx("Paint(g as Graphics, x as Integer, flag as Boolean)");

  RecordWord* r = PanelRecords;
  std::memset(r, 0, sizeof PanelRecords);
  // The version word is the one thing the "bad" scenario changes in this record.
  r[zuno::control_record::kVersion] = bad ? 5 : zuno::kInterfaceVersion;
  r[zuno::control_record::kName] = Tx("Panel");
  r[zuno::control_record::kDataSize] = sizeof(PanelData);
  r[zuno::control_record::kWord4] = 188;
  r[zuno::control_record::kWord5] = 189;
  r[zuno::control_record::kWord6] = 256;
  r[zuno::control_record::kWord7] = 192;
  r[zuno::control_record::kProperties] = reinterpret_cast<RecordWord>(gPanelProperties);
  r[zuno::control_record::kPropertyCount] = 5;
  r[zuno::control_record::kMethods] = reinterpret_cast<RecordWord>(gPanelMethods);
  r[zuno::control_record::kMethodCount] = static_cast<RecordWord>(n);
  r[zuno::control_record::kEvents] = reinterpret_cast<RecordWord>(gPanelEvents);
  r[zuno::control_record::kEventCount] = 3;
  r[zuno::control_record::kHooks] = reinterpret_cast<RecordWord>(gPanelHooks);
}

}  // namespace

// The resolver must be stored first, because every later lookup goes through it. The interface
// version is announced next, then the records are built, and they are registered last since the
// host reads them from there.
extern "C" FAKE_EXPORT void ZUNO_CALL ZUNOPluginMain(HostResolver resolver) noexcept {
  gResolver = resolver;
  ++gLoads;
  const char* env = std::getenv("FAKE_SCENARIO");
  // An unset variable counts as an empty scenario, which gives the ordinary registrations.
  const char* scenario = env != nullptr ? env : "";
  const bool bad = std::strcmp(scenario, "bad") == 0;
  if (auto f = Entry<RegisterPluginVersionFn>("RegisterPluginVersion")) {
    // In the "v7" scenario just this call says 7; the records still carry kInterfaceVersion.
    f(std::strcmp(scenario, "v7") == 0 ? 7 : zuno::kInterfaceVersion);
  }
  BuildThing(bad);
  BuildPanel(bad);
  auto registerClass = Entry<PluginRegisterClassFn>("PluginRegisterClass");
  auto registerControl = Entry<PluginRegisterControlFn>("PluginRegisterControl");
  if (std::strcmp(scenario, "order") == 0) {
    if (registerControl != nullptr) registerControl(PanelRecords);
    if (registerClass != nullptr) registerClass(ThingRecords);
    return;
  }
  // Panel's Pair event and FirePair method name Thing as a type, so the class goes first here.
  if (registerClass != nullptr) registerClass(ThingRecords);
  if (registerControl != nullptr) registerControl(PanelRecords);
}
