// Writes the seeded fuzz corpus: one small input per class of hostile host program, spelled out
// action by action with the encoder of script.h, so that each seed does what its name says.
//
//   fuzz_corpus_gen --write tests/fuzz_corpus    writes seed-*.bin
//   fuzz_corpus_gen --check tests/fuzz_corpus    fails unless those files are what it writes
//
// Other files in the folder (regression inputs that fuzzing found, named regress-*) are left
// alone by both.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/script.h"

namespace {

using fuzz::Writer;
namespace entry = zuno::host_entry;
namespace fs = std::filesystem;

// Selector bytes, as the harness decodes them.
uint8_t Win(int k) {
  return static_cast<uint8_t>(k);
}
uint8_t Field(int k) {
  return static_cast<uint8_t>(4 * k + 1);
}
constexpr uint8_t kEventField = 0;  // the field whose event is running
uint8_t Sprite(int k) {
  return static_cast<uint8_t>(8 * k + 3);
}
constexpr uint8_t kS1 = 1;  // Collision's first sprite
constexpr uint8_t kS2 = 2;
uint8_t Pic(int k) {
  return static_cast<uint8_t>(8 * k + 1);
}
constexpr uint8_t kNil = 0;

// Table indices (harness.cpp).
constexpr uint8_t kWin320 = 9, kWin257 = 8, kWin200 = 7;
constexpr uint8_t kField200x150 = 0x9A, kField150x100 = 0x59, kField64x64 = 0x33;
constexpr uint8_t kAt3x3 = 0xBB, kAt5x1 = 0x23;
constexpr uint8_t kAllHandlers = 7;

Writer& OpenShownField(Writer& w, uint8_t sizes = kField200x150, uint8_t handlers = kAllHandlers) {
  w.Op(fuzz::kOpenWindow).B(kWin320).B(kWin257);
  w.Op(fuzz::kAddField).B(Win(0)).B(sizes).B(kAt3x3).B(handlers).B(11);
  return w.Op(fuzz::kShowWindow).B(Win(0));
}

// Picture: sizes and depth by table index, pattern 1 (white holes).
Writer& Picture(Writer& w, uint8_t wi, uint8_t hi, uint8_t depth, uint8_t pattern = 1) {
  return w.Op(fuzz::kNewPicture).B(wi).B(hi).B(depth).B(pattern);
}

Writer& NewSprite(Writer& w, uint8_t field, uint8_t pic, int32_t x, int32_t y) {
  return w.Op(fuzz::kFieldNewSprite).B(field).B(pic).I(x).I(y);
}

Writer& SetSprite(Writer& w, uint8_t s, int prop, int32_t v) {
  return w.Op(fuzz::kSetSprite).B(s).B(static_cast<uint8_t>(prop)).I(v);
}

Writer& SetField(Writer& w, uint8_t f, int prop, int32_t v) {
  return w.Op(fuzz::kSetField).B(f).B(static_cast<uint8_t>(prop)).I(v);
}

Writer& Run(Writer& w, uint8_t f, uint8_t frames, uint8_t budget = 120) {
  return w.Op(fuzz::kRun).B(f).B(static_cast<uint8_t>(frames - 1)).B(budget);
}

// A field with two sprites that collide, ready to run.
Writer& CollidingPair(Writer& w) {
  OpenShownField(w);
  Picture(w, 6, 6, 3, 0);  // 32 x 32, opaque
  NewSprite(w, Field(0), Pic(0), 10, 10);
  NewSprite(w, Field(0), Pic(0), 20, 20);
  SetSprite(w, Sprite(0), 3, 1);  // Group
  SetSprite(w, Sprite(1), 3, 2);
  return w;
}

Writer Lifecycle() {
  Writer w;
  w.Header(0);
  w.Op(fuzz::kOpenWindow).B(kWin320).B(kWin200);
  w.Op(fuzz::kAddField).B(Win(0)).B(kField150x100).B(kAt3x3).B(kAllHandlers).B(1);
  w.Op(fuzz::kAddField).B(Win(0)).B(kField64x64).B(kAt5x1).B(0).B(2);
  w.Op(fuzz::kShowWindow).B(Win(0));
  w.Op(fuzz::kLooseField).B(kField64x64).B(0).B(kAllHandlers).B(3);
  w.Op(fuzz::kHold).B(fuzz::kFieldRef).B(Field(0));
  w.Op(fuzz::kUpdate).B(Field(1));
  w.Op(fuzz::kCloseWindow).B(Win(0));
  w.Op(fuzz::kUpdate).B(Field(0));  // a held field whose window has closed
  w.Op(fuzz::kRun).B(Field(0)).B(3).B(40);
  w.Op(fuzz::kRun).B(Field(2)).B(3).B(40);  // the field on no window
  w.Op(fuzz::kOpenWindow).B(kWin200).B(kWin200);
  w.Op(fuzz::kAddField).B(Win(0)).B(kField64x64).B(kAt3x3).B(kAllHandlers).B(4);
  w.Op(fuzz::kShowWindow).B(Win(0));
  w.Op(fuzz::kRelease).B(fuzz::kFieldRef).B(Field(0));
  w.Op(fuzz::kPostClose).B(Win(0));
  w.Op(fuzz::kDispatch);
  return w;
}

Writer Properties() {
  Writer w;
  w.Header(0);
  OpenShownField(w);
  Picture(w, 7, 4, 3);
  Picture(w, 9, 9, 0, 0);
  NewSprite(w, Field(0), Pic(0), 5, 6);
  w.Op(fuzz::kNewSprite);
  for (int p = 0; p < 7; ++p) {
    if (p == 4) {
      w.Op(fuzz::kSetSprite).B(Sprite(0)).B(4).B(Pic(1));
      w.Op(fuzz::kSetSprite).B(Sprite(1)).B(4).B(Pic(0));
    } else {
      SetSprite(w, Sprite(0), p, 40 + p);
      SetSprite(w, Sprite(1), p, -3 - p);
    }
    w.Op(fuzz::kGetSprite).B(Sprite(0)).B(static_cast<uint8_t>(p));
    w.Op(fuzz::kGetSprite).B(Sprite(1)).B(static_cast<uint8_t>(p));
  }
  for (int p = 0; p < 11; ++p) {
    if (p == 1 || p == 2) {
      w.Op(fuzz::kSetField).B(Field(0)).B(static_cast<uint8_t>(p)).B(1);
    } else if (p == 3) {
      w.Op(fuzz::kSetField).B(Field(0)).B(3).B(Pic(1));
    } else {
      SetField(w, Field(0), p, p == 4 ? 16 : 90 + p);
    }
    w.Op(fuzz::kGetField).B(Field(0)).B(static_cast<uint8_t>(p));
  }
  w.Op(fuzz::kUpdate).B(Field(0));
  return w;
}

Writer Methods() {
  Writer w;
  w.Header(0);
  OpenShownField(w);
  Picture(w, 6, 5, 3);
  NewSprite(w, Field(0), Pic(0), 30, 40);
  w.Op(fuzz::kNewSprite);
  w.Op(fuzz::kAttach).B(Field(0)).B(1).B(Sprite(1));
  w.Op(fuzz::kAttach).B(Field(0)).B(kNil);
  w.Op(fuzz::kKeyTest).B(Field(0)).I(116);
  w.Op(fuzz::kKey).B(0).B(0);
  w.Op(fuzz::kKeyTest).B(Field(0)).I(123);
  w.Op(fuzz::kScroll).B(Field(0)).I(65).I(-17);
  w.Op(fuzz::kPaintTileCall).B(Field(0)).I(0).I(0);
  w.Op(fuzz::kUpdate).B(Field(0));
  Run(w, Field(0), 4);
  w.Op(fuzz::kStop).B(Field(0));
  w.Op(fuzz::kCloseMethod).B(Field(0));
  w.Op(fuzz::kSpriteClose).B(Sprite(0));
  w.Op(fuzz::kRedraw).B(Field(0));
  w.Op(fuzz::kMoveControl).B(Field(0)).B(kField150x100).B(kAt5x1);
  w.Op(fuzz::kUpdate).B(Field(0));
  return w;
}

Writer SpriteTraffic() {
  Writer w;
  w.Header(0);
  w.Op(fuzz::kOpenWindow).B(kWin320).B(kWin257);
  w.Op(fuzz::kAddField).B(Win(0)).B(kField150x100).B(kAt3x3).B(kAllHandlers).B(5);
  w.Op(fuzz::kOpenWindow).B(kWin320).B(kWin257);
  w.Op(fuzz::kAddField).B(Win(1)).B(kField150x100).B(kAt5x1).B(3).B(6);
  w.Op(fuzz::kShowWindow).B(Win(0)).Op(fuzz::kShowWindow).B(Win(1));
  Picture(w, 4, 4, 0);
  Picture(w, 6, 6, 1, 3);
  for (int i = 0; i < 4; ++i) NewSprite(w, Field(0), Pic(i % 2), 10 * i, 7 * i);
  w.Op(fuzz::kAttach).B(Field(1)).B(1).B(Sprite(2));   // moves it to the other field
  SetSprite(w, Sprite(0), 2, 9);                       // Priority
  SetSprite(w, Sprite(1), 3, -1);                      // Group
  w.Op(fuzz::kSetSprite).B(Sprite(3)).B(4).B(Pic(1));  // Image
  w.Op(fuzz::kSetSprite).B(Sprite(3)).B(4).B(kNil);
  w.Op(fuzz::kUpdate).B(Field(0)).Op(fuzz::kUpdate).B(Field(1));
  w.Op(fuzz::kSpriteClose).B(Sprite(1));
  w.Op(fuzz::kAttach).B(Field(0)).B(1).B(Sprite(1));  // a closed sprite attached again
  w.Op(fuzz::kRelease).B(fuzz::kSpriteRef).B(Sprite(0));
  w.Op(fuzz::kRelease).B(fuzz::kPictureRef).B(Pic(1));
  w.Op(fuzz::kUpdate).B(Field(0)).Op(fuzz::kUpdate).B(Field(1));
  return w;
}

Writer AbsurdPictures() {
  Writer w;
  w.Header(0);
  OpenShownField(w);
  Picture(w, 11, 11, 3);  // 0 x 0
  Picture(w, 12, 2, 0);   // negative width
  Picture(w, 13, 13, 1);  // 60000 x 60000
  Picture(w, 15, 0, 2);   // wider than 32767
  Picture(w, 14, 1, 0);   // 32767 wide
  Picture(w, 0, 14, 1);   // 32767 high
  Picture(w, 3, 3, 4);    // depth 1
  Picture(w, 3, 3, 5);    // depth 0
  for (uint8_t depth = 0; depth < 4; ++depth) Picture(w, 8, 7, depth, 4);
  for (int i = 0; i < 6; ++i) NewSprite(w, Field(0), Pic(i), -5 * i, 3 * i);
  w.Op(fuzz::kSetField).B(Field(0)).B(3).B(Pic(0));
  w.Op(fuzz::kUpdate).B(Field(0));
  w.Op(fuzz::kSetField).B(Field(0)).B(3).B(Pic(1));
  SetField(w, Field(0), 4, 0);  // Depth 0: no pixel stores
  w.Op(fuzz::kUpdate).B(Field(0));
  return w;
}

Writer ExtremeValues() {
  Writer w;
  w.Header(0);
  OpenShownField(w);
  Picture(w, 6, 6, 3);
  NewSprite(w, Field(0), Pic(0), INT32_MIN, INT32_MAX);
  NewSprite(w, Field(0), Pic(0), -1, 0);
  const int32_t values[] = {INT32_MIN, INT32_MAX, -1, 0};
  for (const int32_t v : values) {
    for (int p : {0, 1, 2, 3, 5, 6}) SetSprite(w, Sprite(0), p, v);
    for (int p : {0, 4, 5, 6, 7, 8, 9, 10}) SetField(w, Field(0), p, v);
    w.Op(fuzz::kKeyTest).B(Field(0)).I(v);
    w.Op(fuzz::kPaintTileCall).B(Field(0)).I(v).I(v);
    w.Op(fuzz::kScroll).B(Field(0)).I(v).I(v == INT32_MIN ? INT32_MAX : -v);
    NewSprite(w, Field(0), Pic(0), v, v);
    w.Op(fuzz::kUpdate).B(Field(0));
  }
  SetSprite(w, Sprite(1), 2, INT32_MAX);  // NewSprite over the top priority
  NewSprite(w, Field(0), Pic(0), 1, 1);
  Run(w, Field(0), 3);
  return w;
}

Writer HugeScroll() {
  Writer w;
  w.Header(0);
  OpenShownField(w);
  Picture(w, 10, 8, 3, 0);
  w.Op(fuzz::kSetField).B(Field(0)).B(3).B(Pic(0));
  NewSprite(w, Field(0), Pic(0), 30, 30);
  w.Op(fuzz::kScroll).B(Field(0)).I(1000000000).I(0);
  w.Op(fuzz::kScroll).B(Field(0)).I(0).I(-1000000000);
  w.Op(fuzz::kScroll).B(Field(0)).I(-1000000000).I(1000000000);
  w.Op(fuzz::kScroll).B(Field(0)).I(INT32_MAX).I(INT32_MIN);
  Run(w, Field(0), 2);
  return w;
}

Writer WithheldAtLoad() {
  Writer w;
  // GetEventInstance, newPicture, pluginPictureGraphicsGetter and ZUNOGraphicsDC missing.
  w.Header(fuzz::kWithholdSome, fuzz::EntryBit(entry::GetEventInstance) |
                                    fuzz::EntryBit(entry::newPicture) |
                                    fuzz::EntryBit(entry::pluginPictureGraphicsGetter) |
                                    fuzz::EntryBit(entry::ZUNOGraphicsDC));
  OpenShownField(w);
  Picture(w, 6, 6, 0);
  NewSprite(w, Field(0), Pic(0), 3, 3);
  w.Op(fuzz::kScroll).B(Field(0)).I(70).I(70);
  w.Op(fuzz::kPaintTileCall).B(Field(0)).I(1).I(1);
  Run(w, Field(0), 3);
  return w;
}

Writer WithheldMidRun() {
  Writer w;
  w.Header(0);
  OpenShownField(w);
  Picture(w, 6, 6, 1);
  NewSprite(w, Field(0), Pic(0), 3, 3);
  // Every entry after the version and the two of registration, one after another.
  for (uint8_t name = entry::ZUNOinRuntime; name < fuzz::kEntryCount; ++name) {
    w.Op(fuzz::kWithhold).B(name).B(0);
    w.Op(fuzz::kUpdate).B(Field(0));
    NewSprite(w, Field(0), Pic(0), name, name);
    w.Op(fuzz::kScroll).B(Field(0)).I(130).I(0);
  }
  w.Op(fuzz::kAddField).B(Win(0)).B(kField64x64).B(kAt5x1).B(kAllHandlers).B(9);
  for (uint8_t name = entry::ZUNOinRuntime; name < fuzz::kEntryCount; ++name) {
    w.Op(fuzz::kWithhold).B(name).B(1);
  }
  w.Op(fuzz::kUpdate).B(Field(0));
  return w;
}

Writer DesignTime() {
  Writer w;
  w.Header(fuzz::kDesignTime);
  OpenShownField(w);
  Picture(w, 6, 6, 3);
  SetField(w, Field(0), 4, 16);
  w.Op(fuzz::kSetField).B(Field(0)).B(3).B(Pic(0));
  NewSprite(w, Field(0), Pic(0), 3, 3);
  w.Op(fuzz::kUpdate).B(Field(0));
  w.Op(fuzz::kRuntime).B(1);
  w.Op(fuzz::kUpdate).B(Field(0));
  return w;
}

Writer RunAndUpdateInNextFrame() {
  Writer w;
  w.Header(0);
  OpenShownField(w);
  Picture(w, 6, 6, 3);
  NewSprite(w, Field(0), Pic(0), 3, 3);
  Writer inner;
  inner.Op(fuzz::kRun).B(kEventField).B(3).B(50);
  inner.Op(fuzz::kUpdate).B(kEventField);
  SetSprite(inner, Sprite(0), 0, 40);
  w.Op(fuzz::kArm).B(fuzz::kNextFrame).B(1).Sub(inner);
  Writer again;
  again.Op(fuzz::kUpdate).B(kEventField).Op(fuzz::kUpdate).B(kEventField);
  w.Op(fuzz::kArm).B(fuzz::kNextFrame).B(3).Sub(again);
  Run(w, Field(0), 8);
  return w;
}

Writer ScrollAndPaintInPaintTile() {
  Writer w;
  w.Header(0);
  OpenShownField(w);
  Picture(w, 6, 6, 3);
  NewSprite(w, Field(0), Pic(0), 50, 50);
  Writer inner;
  inner.Op(fuzz::kScroll).B(kEventField).I(70).I(-130);
  inner.Op(fuzz::kPaintTileCall).B(kEventField).I(1).I(0);
  inner.Op(fuzz::kUpdate).B(kEventField);
  w.Op(fuzz::kArm).B(fuzz::kPaintTile).B(2).Sub(inner);
  Writer deeper;
  deeper.Op(fuzz::kScroll).B(kEventField).I(1000).I(0);
  SetField(deeper, kEventField, 4, 32);  // Depth: a rebuild inside the painting
  w.Op(fuzz::kArm).B(fuzz::kPaintTile).B(5).Sub(deeper);
  w.Op(fuzz::kScroll).B(Field(0)).I(65).I(0);
  Run(w, Field(0), 3);
  return w;
}

Writer ChangesInCollision() {
  Writer w;
  w.Header(0);
  CollidingPair(w);
  w.Op(fuzz::kAddField).B(Win(0)).B(kField64x64).B(kAt5x1).B(kAllHandlers).B(3);
  Writer inner;
  inner.Op(fuzz::kAttach).B(Field(1)).B(1).B(kS1);
  SetSprite(inner, kS2, 3, 0);  // Group 0: leaves the set mid-pass
  inner.Op(fuzz::kSetSprite).B(kS2).B(4).B(kNil);
  inner.Op(fuzz::kSpriteClose).B(kS1);
  w.Op(fuzz::kArm).B(fuzz::kCollision).B(0).Sub(inner);
  Writer later;
  later.Op(fuzz::kSetSprite).B(kS1).B(4).B(Pic(0));
  SetSprite(later, kS1, 3, -1);
  later.Op(fuzz::kSpriteClose).B(kS2);
  w.Op(fuzz::kArm).B(fuzz::kCollision).B(2).Sub(later);
  Run(w, Field(0), 6);
  NewSprite(w, Field(0), Pic(0), 12, 12);
  SetSprite(w, Sprite(2), 3, 5);
  Run(w, Field(0), 4);
  return w;
}

// A Collision handler that closes the earlier sprite of the pair; the later one must still meet
// the others in every later frame. Brick, paddle and ball, made in that order.
Writer MemberClosedInCollision() {
  Writer w;
  w.Header(0);
  OpenShownField(w);
  Picture(w, 6, 6, 3, 0);                    // 32 x 32, opaque
  NewSprite(w, Field(0), Pic(0), 20, 20);    // brick
  NewSprite(w, Field(0), Pic(0), 100, 100);  // paddle
  NewSprite(w, Field(0), Pic(0), 20, 20);    // ball, on the brick
  SetSprite(w, Sprite(0), 3, 3);
  SetSprite(w, Sprite(1), 3, 1);
  SetSprite(w, Sprite(2), 3, 2);
  Writer inner;
  inner.Op(fuzz::kSpriteClose).B(kS2);  // (ball, brick): the brick goes
  w.Op(fuzz::kArm).B(fuzz::kCollision).B(0).Sub(inner);
  w.Op(fuzz::kUpdate).B(Field(0));
  SetSprite(w, Sprite(2), 0, 104);  // the ball onto the paddle
  SetSprite(w, Sprite(2), 1, 96);
  w.Op(fuzz::kUpdate).B(Field(0));
  w.Op(fuzz::kUpdate).B(Field(0));
  return w;
}

Writer CloseFromDispatchedMessage() {
  Writer w;
  w.Header(0);
  CollidingPair(w);
  Writer inner;
  inner.Op(fuzz::kPostClose).B(Win(0));
  w.Op(fuzz::kArm).B(fuzz::kNextFrame).B(1).Sub(inner);
  Run(w, Field(0), 10);
  return w;
}

Writer CloseMidFrame() {
  Writer w;
  w.Header(0);
  CollidingPair(w);
  Writer inner;
  inner.Op(fuzz::kCloseWindow).B(Win(0));
  inner.Op(fuzz::kUpdate).B(kEventField);
  inner.Op(fuzz::kScroll).B(kEventField).I(10).I(10);
  w.Op(fuzz::kArm).B(fuzz::kCollision).B(1).Sub(inner);
  Run(w, Field(0), 10);
  return w;
}

Writer StopFromAnywhere() {
  Writer w;
  w.Header(0);
  CollidingPair(w);
  Writer stop;
  stop.Op(fuzz::kStop).B(kEventField);
  w.Op(fuzz::kArm).B(fuzz::kNextFrame).B(0).Sub(stop);
  Run(w, Field(0), 10);
  w.Op(fuzz::kArm).B(fuzz::kCollision).B(0).Sub(stop);
  Run(w, Field(0), 10);
  Writer deep;
  deep.Op(fuzz::kStop).B(Field(0)).Op(fuzz::kRun).B(kEventField).B(2).B(30);
  w.Op(fuzz::kArm).B(fuzz::kPaintTile).B(0).Sub(deep);
  SetField(w, Field(0), 4, 16);  // a rebuild paints the tiles
  Run(w, Field(0), 4);
  Writer posted;
  posted.Op(fuzz::kStop).B(Field(0)).Op(fuzz::kCloseMethod).B(Field(0));
  w.Op(fuzz::kPost).Sub(posted);
  Run(w, Field(0), 20, 200);
  w.Op(fuzz::kMouse).B(0);
  Run(w, Field(0), 20, 200);
  return w;
}

// A NextFrame handler that calls Update every time, with no guard: only the library's bound on
// nested frames ends it, in Run, in Update and inside a collision pass.
Writer RunawayUpdateInNextFrame() {
  Writer w;
  w.Header(0);
  CollidingPair(w);
  w.Op(fuzz::kHandler).B(Field(0)).B(fuzz::kUpdateInEveryNextFrame).B(0);
  w.Op(fuzz::kUpdate).B(Field(0));
  Run(w, Field(0), 2);
  w.Op(fuzz::kHandler).B(Field(0)).B(fuzz::kUpdateInEveryNextFrame).B(1);  // the habit ends
  w.Op(fuzz::kUpdate).B(Field(0));
  return w;
}

// kHandler's byte for a Scroll in every PaintTile by RunawayStep(step).
uint8_t RunawayScroll(int step) {
  return static_cast<uint8_t>(fuzz::kScrollInEveryPaintTile + step * fuzz::kHandlerKindCount);
}

// A PaintTile handler that scrolls on every event: by a pixel across while a build paints every
// tile, then diagonally while scrolls paint new columns and rows, then by a whole tile, so that
// every scroll paints and nests one deeper: only the library's bound on nested scrolls ends that
// chain.
Writer RunawayScrollInPaintTile() {
  Writer w;
  w.Header(0);
  OpenShownField(w, kField200x150, fuzz::kFieldPaintTile | fuzz::kFieldRunawayScroll);
  Picture(w, 6, 6, 3);
  NewSprite(w, Field(0), Pic(0), 50, 50);
  SetField(w, Field(0), 4, 16);  // a rebuild paints every tile
  w.Op(fuzz::kScroll).B(Field(0)).I(65).I(0);
  // Diagonally by a pixel (RunawayStep(4)), then back up and left by a tile (RunawayStep(13)):
  // every scroll paints, and nests one deeper, until the library's bound.
  w.Op(fuzz::kHandler).B(Field(0)).B(RunawayScroll(4)).B(0);
  w.Op(fuzz::kScroll).B(Field(0)).I(0).I(-64);
  Run(w, Field(0), 2);
  w.Op(fuzz::kHandler).B(Field(0)).B(RunawayScroll(13)).B(0);
  w.Op(fuzz::kPaintTileCall).B(Field(0)).I(1).I(1);
  SetField(w, Field(0), 4, 8);
  w.Op(fuzz::kUpdate).B(Field(0));
  return w;
}

// A PaintTile handler that changes Depth on every event: each change rebuilds from inside the
// build that raised it, until the library's bound on nested builds; then once more from a scroll.
Writer RunawayRebuildInPaintTile() {
  Writer w;
  w.Header(0);
  OpenShownField(w);
  Picture(w, 6, 6, 3);
  NewSprite(w, Field(0), Pic(0), 40, 30);
  w.Op(fuzz::kHandler).B(Field(0)).B(fuzz::kRebuildInEveryPaintTile).B(0);
  SetField(w, Field(0), 4, 8);  // Depth: a rebuild
  w.Op(fuzz::kUpdate).B(Field(0));
  w.Op(fuzz::kScroll).B(Field(0)).I(130).I(0);
  w.Op(fuzz::kHandler).B(Field(0)).B(fuzz::kRebuildInEveryPaintTile).B(1);  // the habit ends
  w.Op(fuzz::kUpdate).B(Field(0));
  return w;
}

Writer& Crowd(Writer& w, uint8_t field, uint8_t pic, int count, uint8_t spread, uint8_t seed) {
  return w.Op(fuzz::kCrowd).B(field).B(pic).B(static_cast<uint8_t>(count - 1)).B(spread).B(seed);
}

Writer& MoveAndUpdate(Writer& w, uint8_t field, uint8_t seed) {
  return w.Op(fuzz::kCrowdMove).B(field).B(seed).Op(fuzz::kUpdate).B(field);
}

// Crowds of a few hundred sprites over a built field, several times over its view: every frame
// after a move leaves more places than the one-by-one restore takes, on cells covered about once
// over with nothing kept on them, and a collision pass over that many members meets many pairs,
// whose handlers move, close and regroup the sprites met.
Writer Crowds() {
  Writer w;
  w.Header(0);
  OpenShownField(w, 0xAB, fuzz::kFieldCollision | fuzz::kFieldPaintTile);  // 257 x 200
  Picture(w, 6, 6, 3, 1);                                                  // 32 x 32, white holes
  Picture(w, 4, 5, 0, 0);                                                  // 16 x 31, opaque
  Crowd(w, Field(0), Pic(0), 140, 1, 1);  // over the view, every Priority its own
  w.Op(fuzz::kUpdate).B(Field(0));
  for (int k = 0; k < 3; ++k) MoveAndUpdate(w, Field(0), static_cast<uint8_t>(k));
  Writer move;
  SetSprite(move, kS1, 0, 5);
  SetSprite(move, kS1, 1, -7);
  Writer close;
  close.Op(fuzz::kSpriteClose).B(kS2);
  Writer regroup;
  SetSprite(regroup, kS1, 3, 0);
  SetSprite(regroup, kS2, 3, 1);
  w.Op(fuzz::kArm).B(fuzz::kCollision).B(0).Sub(move);
  w.Op(fuzz::kArm).B(fuzz::kCollision).B(3).Sub(close);
  w.Op(fuzz::kArm).B(fuzz::kCollision).B(9).Sub(regroup);
  MoveAndUpdate(w, Field(0), 7);
  // A second crowd with tied priorities over a wider box, and frames without the handler.
  Crowd(w, Field(0), Pic(1), 60, 4, 2);
  MoveAndUpdate(w, Field(0), 8);
  w.Op(fuzz::kHandler).B(Field(0)).B(fuzz::kHandleCollision).B(1);
  MoveAndUpdate(w, Field(0), 9);
  w.Op(fuzz::kHandler).B(Field(0)).B(fuzz::kHandleCollision).B(0);
  MoveAndUpdate(w, Field(0), 10);
  w.Op(fuzz::kScroll).B(Field(0)).I(40).I(-30);
  MoveAndUpdate(w, Field(0), 11);
  // A sparse crowd of small sprites on a second field, far wider than its view: few pairs meet,
  // so every pass finds them through its index.
  w.Op(fuzz::kOpenWindow).B(kWin320).B(kWin257);
  w.Op(fuzz::kAddField).B(Win(1)).B(kField200x150).B(kAt3x3).B(fuzz::kFieldCollision).B(12);
  w.Op(fuzz::kShowWindow).B(Win(1));
  Picture(w, 3, 3, 3, 0);                 // 8 x 8, opaque
  Crowd(w, Field(1), Pic(2), 120, 7, 3);  // the last the cap allows
  w.Op(fuzz::kUpdate).B(Field(1));
  w.Op(fuzz::kArm).B(fuzz::kCollision).B(1).Sub(move);
  for (int k = 0; k < 4; ++k) MoveAndUpdate(w, Field(1), static_cast<uint8_t>(20 + k));
  return w;
}

// A crowd at depth 32 on a small view, the draws of a frame adding up to many times its area:
// most of them lie wholly under later opaque ones, and their copies are left out.
Writer CrowdCovered() {
  Writer w;
  w.Header(0);
  OpenShownField(w, kField64x64, fuzz::kFieldCollision);
  SetField(w, Field(0), 4, 32);           // Depth
  Picture(w, 6, 6, 3, 1);                 // 32 x 32, white holes
  Picture(w, 4, 5, 0, 0);                 // 16 x 31, opaque
  Crowd(w, Field(0), Pic(0), 200, 1, 1);  // every Priority its own
  Crowd(w, Field(0), Pic(1), 100, 2, 2);  // four priorities, tied
  w.Op(fuzz::kUpdate).B(Field(0));
  for (int k = 0; k < 4; ++k) MoveAndUpdate(w, Field(0), static_cast<uint8_t>(30 + k));
  w.Op(fuzz::kScroll).B(Field(0)).I(3).I(-2);
  MoveAndUpdate(w, Field(0), 34);
  return w;
}

// A crowd that moves and composes inside PaintTile handlers, while the tile buffer holds what
// the frame buffer does not show: the backdrop alone on a tile that the PaintTile method paints
// anew (its art comes in once the handler returns), and the tiles under the strips that a
// scroll's shift uncovered, which still hold what was there before. Copying whole cells from the
// tile buffer there would show what the frame does not.
Writer CrowdOverTiles() {
  Writer w;
  w.Header(0);
  OpenShownField(w, 0xAB, fuzz::kFieldPaintTile);    // 257 x 200, tiles painted by the handler
  Picture(w, 6, 6, 3, 0);                            // 32 x 32, opaque
  Picture(w, 10, 7, 3, 0);                           // the backdrop, 100 x 32
  Crowd(w, Field(0), Pic(0), 140, 3, 4);             // the view and 48 pixels around it
  w.Op(fuzz::kSetField).B(Field(0)).B(3).B(Pic(1));  // a build: the frame shows the tiles
  w.Op(fuzz::kUpdate).B(Field(0));
  MoveAndUpdate(w, Field(0), 1);  // whole cells over the built field
  Writer inside;
  MoveAndUpdate(inside, kEventField, 2);
  for (const auto& [c, r] : {std::pair{1, 1}, std::pair{2, 0}, std::pair{0, 2}, std::pair{3, 2}}) {
    w.Op(fuzz::kArm).B(fuzz::kPaintTile).B(0).Sub(inside);
    w.Op(fuzz::kPaintTileCall).B(Field(0)).I(c).I(r);
    MoveAndUpdate(w, Field(0), static_cast<uint8_t>(5 + c));
  }
  w.Op(fuzz::kArm).B(fuzz::kPaintTile).B(0).Sub(inside);
  w.Op(fuzz::kScroll).B(Field(0)).I(70).I(0);
  MoveAndUpdate(w, Field(0), 3);
  w.Op(fuzz::kArm).B(fuzz::kPaintTile).B(1).Sub(inside);
  w.Op(fuzz::kScroll).B(Field(0)).I(-20).I(-90);
  MoveAndUpdate(w, Field(0), 4);
  return w;
}

// Moving, re-imaged and re-prioritised sprites over a scrolled backdrop and painted tiles.
Writer Differential() {
  Writer w;
  w.Header(0);
  OpenShownField(w);
  Picture(w, 10, 7, 3, 0);  // backdrop, 100 x 32
  Picture(w, 6, 6, 3, 1);
  Picture(w, 4, 9, 0, 3);
  Picture(w, 7, 5, 1, 5);
  w.Op(fuzz::kSetField).B(Field(0)).B(3).B(Pic(0));
  for (int i = 0; i < 5; ++i) NewSprite(w, Field(0), Pic(1 + i % 3), 17 * i, 11 * i);
  Writer move;
  SetSprite(move, Sprite(0), 0, 60);
  SetSprite(move, Sprite(1), 1, 70);
  SetSprite(move, Sprite(2), 2, 40);
  move.Op(fuzz::kScroll).B(kEventField).I(23).I(-9);
  w.Op(fuzz::kArm).B(fuzz::kNextFrame).B(1).Sub(move);
  Writer more;
  more.Op(fuzz::kSetSprite).B(Sprite(3)).B(4).B(Pic(1));
  SetSprite(more, Sprite(4), 0, -20);
  more.Op(fuzz::kPaintTileCall).B(kEventField).I(1).I(1);
  more.Op(fuzz::kScroll).B(kEventField).I(-140).I(70);
  w.Op(fuzz::kArm).B(fuzz::kNextFrame).B(3).Sub(more);
  Run(w, Field(0), 8);
  w.Op(fuzz::kScroll).B(Field(0)).I(64).I(64);
  SetField(w, Field(0), 4, 8);
  w.Op(fuzz::kUpdate).B(Field(0));
  w.Op(fuzz::kSpriteClose).B(Sprite(1));
  w.Op(fuzz::kUpdate).B(Field(0));
  return w;
}

// A crowd drawn near one end of the world, then the view scrolled to the other end by writing
// ScrollX and ScrollY straight into the field, as the host does, and a second crowd there: the
// first crowd's places, kept or left, lie some 2^32 pixels from the view.
Writer FarScrollWrites() {
  Writer w;
  w.Header(0);
  OpenShownField(w, kField64x64, 0);
  Picture(w, 6, 6, 3, 0);  // 32 x 32, opaque
  Picture(w, 4, 5, 0, 1);  // 16 x 31, white holes
  for (const int32_t end : {INT32_MAX - 40, INT32_MIN}) {
    SetField(w, Field(0), 9, end);   // ScrollX
    SetField(w, Field(0), 10, end);  // ScrollY
    Crowd(w, Field(0), Pic(0), 60, 1, 2);
    w.Op(fuzz::kUpdate).B(Field(0));
    Crowd(w, Field(0), Pic(1), 40, 2, 5);
    MoveAndUpdate(w, Field(0), 3);
  }
  for (const int32_t end : {INT32_MAX - 40, INT32_MIN + 7, INT32_MAX, INT32_MIN}) {
    SetField(w, Field(0), 9, end);
    w.Op(fuzz::kUpdate).B(Field(0));
    SetField(w, Field(0), 10, end);
    MoveAndUpdate(w, Field(0), 4);
  }
  return w;
}

const std::vector<std::pair<std::string, std::function<Writer()>>>& Seeds() {
  static const std::vector<std::pair<std::string, std::function<Writer()>>> seeds = {
      {"seed-lifecycle", Lifecycle},
      {"seed-properties", Properties},
      {"seed-methods", Methods},
      {"seed-sprite-traffic", SpriteTraffic},
      {"seed-absurd-pictures", AbsurdPictures},
      {"seed-extreme-values", ExtremeValues},
      {"seed-huge-scroll", HugeScroll},
      {"seed-withheld-at-load", WithheldAtLoad},
      {"seed-withheld-mid-run", WithheldMidRun},
      {"seed-design-time", DesignTime},
      {"seed-run-update-in-nextframe", RunAndUpdateInNextFrame},
      {"seed-scroll-paint-in-painttile", ScrollAndPaintInPaintTile},
      {"seed-changes-in-collision", ChangesInCollision},
      {"seed-member-closed-in-collision", MemberClosedInCollision},
      {"seed-close-from-message", CloseFromDispatchedMessage},
      {"seed-close-mid-frame", CloseMidFrame},
      {"seed-stop-from-anywhere", StopFromAnywhere},
      {"seed-differential", Differential},
      {"seed-runaway-update-in-nextframe", RunawayUpdateInNextFrame},
      {"seed-runaway-scroll-in-painttile", RunawayScrollInPaintTile},
      {"seed-runaway-rebuild-in-painttile", RunawayRebuildInPaintTile},
      {"seed-crowd", Crowds},
      {"seed-crowd-tiles", CrowdOverTiles},
      {"seed-crowd-covered", CrowdCovered},
      {"seed-far-scroll-writes", FarScrollWrites},
  };
  return seeds;
}

std::vector<uint8_t> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || (std::string(argv[1]) != "--write" && std::string(argv[1]) != "--check")) {
    std::fprintf(stderr, "usage: %s --write|--check FOLDER\n", argv[0]);
    return 2;
  }
  const bool write = std::string(argv[1]) == "--write";
  const fs::path folder(argv[2]);
  int stale = 0;
  for (const auto& [name, make] : Seeds()) {
    const std::vector<uint8_t> bytes = make().bytes;
    const fs::path path = folder / (name + ".bin");
    if (write) {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
      if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
        return 1;
      }
    } else if (ReadFile(path) != bytes) {
      std::fprintf(stderr, "%s is not what the generator writes; run %s --write %s\n",
                   path.string().c_str(), argv[0], folder.string().c_str());
      ++stale;
    }
  }
  if (!write) std::printf("%zu passed, %d failed\n", Seeds().size() - stale, stale);
  return stale == 0 ? 0 : 1;
}
