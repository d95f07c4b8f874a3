// Pictures and graphics. A picture is a DIB section with its one device context (Canvas); a
// graphics draws on a picture's canvas or on a window's, and keeps that canvas alive while it
// lives, so its device context stays valid even when the picture itself is gone.
//
// The description of a picture: word 2 width, word 3 height; the other words hold a fixed pattern
// that nothing may rely on.
#include <string>

#include "host/host_impl.h"

namespace zuno {
namespace {

constexpr int32_t kDescriptionFiller = 0x5EEDF00D;

// The order is top, left, bottom, right, as the host's rectangle stores its sides by name. Null
// has a text of its own because EntryDrawPicture puts the rectangle in its fault text before it is
// known to be non-null.
std::string RectText(const HostRect* r) {
  if (r == nullptr) return "null";
  return "{" + std::to_string(r->top) + "," + std::to_string(r->left) + "," +
         std::to_string(r->bottom) + "," + std::to_string(r->right) + "}";
}

// Why the host makes no picture of this size and depth.
std::string Refusal(int32_t width, int32_t height, int32_t depth) {
  // The first reason that applies is the one given. ProgramPicture asks only after the picture
  // could not be made, so the last line stands for a failure that none of these checks explains.
  if (depth != 8 && depth != 16 && depth != 24 && depth != 32) {
    return "the depth is not 8, 16, 24 or 32";
  }
  if (width < 1 || height < 1 || width > pixels::kMaxSide || height > pixels::kMaxSide) {
    return "a side is outside 1 to " + std::to_string(pixels::kMaxSide);
  }
  if (pixels::DibBytes(width, height, depth) < 0) return "its pixels need 2 GB or more";
  return "the system made no bitmap of that size";
}

}  // namespace

// A refused size is a warning and not a fault: the program gets null and may go on. A picture that
// was made already counts one use from NewObject, so AdoptProgramUse only records that this use is
// the program's and adds none.
Ref Host::Impl::ProgramPicture(const char* call, int32_t width, int32_t height, int32_t depth) {
  Object* o = MakePictureObject(width, height, depth, Maker::kProgram);
  if (o == nullptr) {
    AddWarning(std::string(call) + "(" + std::to_string(width) + " x " + std::to_string(height) +
               ", depth " + std::to_string(depth) + ") gave nil: " + Refusal(width, height, depth) +
               " (a sprite of nil is never drawn)");
    return nullptr;
  }
  AdoptProgramUse(o->ref);
  return o->ref;
}

Object* Host::Impl::MakePictureObject(int32_t width, int32_t height, int32_t depth, Maker maker) {
  // The canvas comes first, so a refused size leaves no object behind and takes no id.
  std::shared_ptr<Canvas> canvas = Canvas::Make(width, height, depth);
  if (!canvas) return nullptr;
  Object* o =
      NewObject(ObjectKind::kPicture, 0, 0, nullptr, NextIdentity(ObjectKind::kPicture, maker));
  o->canvas = std::move(canvas);
  o->madeByPlugin = maker == Maker::kPlugin;
  return o;
}

// The counter behind madeOnTarget is raised before it is used: the first graphics on a target is
// number 1, the second number 2. Target and number together form the identity, so each target
// needs a counter of its own that lives as long as it does.
Ref Host::Impl::MakeGraphics(const std::shared_ptr<Canvas>& canvas, int pictureId,
                             trace::Word target, uint32_t* madeOnTarget) {
  Object* o =
      NewObject(ObjectKind::kGraphics, 0, 0, nullptr, trace::GraphicsOf(target, ++*madeOnTarget));
  o->canvas = canvas;
  o->pictureId = pictureId;
  return o->ref;
}

// The pointer is borrowed: it holds only while some object still shares the canvas. Instances have
// no canvas to draw on and give null, as dead references do.
Canvas* Host::Impl::TargetCanvas(Ref target) const {
  const Object* o = Find(target);
  if (o == nullptr || o->kind == ObjectKind::kInstance) return nullptr;
  return o->canvas.get();
}

// Unlike ProgramPicture this records nothing in programRefs and adds no warning; a refused size is
// just null to the plug-in.
Ref Host::Impl::EntryNewPicture(int32_t width, int32_t height, int32_t depth) {
  Object* o = MakePictureObject(width, height, depth, Maker::kPlugin);
  return o != nullptr ? o->ref : nullptr;
}

void* Host::Impl::EntryGraphicsDC(Ref ref) {
  if (ref == nullptr) {
    AddFault(FaultKind::kNullArgument, "ZUNOGraphicsDC(null)");
    return nullptr;
  }
  const Object* o = FindKind(ref, ObjectKind::kGraphics);
  if (o == nullptr) {
    AddFault(FaultKind::kDeadRef, "ZUNOGraphicsDC(" + Describe(ref) + "): not a live graphics");
    return nullptr;
  }
  // No use is added and the device context stays the canvas's own, so it holds only while
  // something keeps that canvas alive.
  return o->canvas->dc();
}

void Host::Impl::EntryLockDescription(Ref ref, int32_t* description) {
  // A lambda, so that the text is built only when there is a fault to report.
  const auto call = [&] { return "lockPictureDescription(" + Describe(ref) + ")"; };
  if (description == nullptr) {
    AddFault(FaultKind::kNullArgument, call() + " with a null description");
    return;
  }
  // The fill comes before the reference is checked, so a failed call leaves no word unset. The
  // caller's array must have room for kDescriptionWords words.
  for (int i = 0; i < kDescriptionWords; ++i) description[i] = kDescriptionFiller;
  Object* o = FindKind(ref, ObjectKind::kPicture);
  if (o == nullptr) {
    AddFault(ref == nullptr ? FaultKind::kNullArgument : FaultKind::kDeadRef,
             call() + ": not a live picture");
    // A plug-in that goes on after the fault then sees an empty picture instead of the filler as a
    // size.
    description[kDescriptionWidth] = 0;
    description[kDescriptionHeight] = 0;
    return;
  }
  // Each lock needs its own unlock. Two locks and one unlock leave 1, which Destroy reports when
  // the picture goes.
  ++o->descriptionLocks;
  description[kDescriptionWidth] = o->canvas->surface().width;
  description[kDescriptionHeight] = o->canvas->surface().height;
}

void Host::Impl::EntryUnlockDescription(Ref ref) {
  const auto call = [&] { return "unlockPictureDescription(" + Describe(ref) + ")"; };
  Object* o = FindKind(ref, ObjectKind::kPicture);
  if (o == nullptr) {
    AddFault(ref == nullptr ? FaultKind::kNullArgument : FaultKind::kDeadRef,
             call() + ": not a live picture");
    return;
  }
  // The count stops at 0, so a surplus unlock is reported at once and cannot cancel a later lock.
  if (o->descriptionLocks == 0) {
    AddFault(FaultKind::kDescriptionImbalance, call() + " without a lock");
    return;
  }
  --o->descriptionLocks;
}

void Host::Impl::EntryDrawPicture(void* dc, Ref ref, HostRect* rect, int32_t selector) {
  const auto call = [&] {
    return "drawPicturePrimitive(" + Describe(ref) + ", " + RectText(rect) + ", " +
           std::to_string(selector) + ")";
  };
  const Object* o = FindKind(ref, ObjectKind::kPicture);
  if (o == nullptr) {
    AddFault(ref == nullptr ? FaultKind::kNullArgument : FaultKind::kDeadRef,
             call() + ": not a live picture");
    return;
  }
  if (dc == nullptr || rect == nullptr) {
    AddFault(FaultKind::kNullArgument, call() + ": null device context or rectangle");
    return;
  }
  const pixels::Surface& s = o->canvas->surface();
  // For top 0, left 10, bottom 50, right 110 this gives w = 100 and h = 50.
  const int32_t w = int32_t{rect->right} - rect->left;
  const int32_t h = int32_t{rect->bottom} - rect->top;
  // A wrong size or selector is reported, but the picture is still drawn. The copy takes its size
  // from the picture and only its corner from the rectangle, so nothing is scaled.
  if (w != s.width || h != s.height) {
    AddFault(FaultKind::kContract, call() + ": the rectangle is not the picture's size " +
                                       std::to_string(s.width) + " x " + std::to_string(s.height));
  }
  if (selector != 0) AddFault(FaultKind::kContract, call() + ": selector is not 0");
  BitBlt(static_cast<HDC>(dc), rect->left, rect->top, s.width, s.height, o->canvas->dc(), 0, 0,
         SRCCOPY);
}

Ref Host::Impl::EntryPictureGraphics(Ref ref) {
  Object* o = FindKind(ref, ObjectKind::kPicture);
  if (o == nullptr) {
    AddFault(ref == nullptr ? FaultKind::kNullArgument : FaultKind::kDeadRef,
             "pluginPictureGraphicsGetter(" + Describe(ref) + "): not a live picture");
    return nullptr;
  }
  // The graphics shares the picture's canvas and is numbered by the picture's own counter.
  return MakeGraphics(o->canvas, o->id, o->identity, &o->graphicsMade);
}

}  // namespace zuno
