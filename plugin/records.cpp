// The declaration records of Sprite and Blitfield, word by word. They are writable because the
// host writes each class's dataOffset into them at registration, and they live as long as the
// library. A function word of zuno::kNoFunction means the host reads or writes the field at
// `param` itself.
#include "plugin/records.h"

#include "hostapi/event_records.h"
#include "plugin/published.h"
#include "plugin/record_layout.h"

namespace blitfield::records {
namespace {

using zuno::kNoFunction;

RecordWord Text(const char* text) noexcept {
  return reinterpret_cast<RecordWord>(text);
}

template <typename F>
RecordWord Function(F* function) noexcept {
  return reinterpret_cast<RecordWord>(function);
}

template <typename T, size_t kRows, size_t kWords>
RecordWord List(T (&rows)[kRows][kWords]) noexcept {
  return reinterpret_cast<RecordWord>(&rows[0][0]);
}

// Offsets of the fields the host reads or writes itself.
const RecordLayout& kLayout = kRecordLayout;
const RecordWord kSpriteX = kLayout.spriteX;
const RecordWord kSpriteY = kLayout.spriteY;
const RecordWord kSpritePriority = kLayout.spritePriority;
const RecordWord kSpriteGroup = kLayout.spriteGroup;
const RecordWord kSpritePicture = kLayout.spritePicture;
const RecordWord kFieldBackdrop = kLayout.fieldBackdrop;
const RecordWord kFieldClickToStop = kLayout.fieldClickToStop;
const RecordWord kFieldFrameSpeed = kLayout.fieldFrameSpeed;
const RecordWord kFieldDepth = kLayout.fieldDepth;
const RecordWord kFieldScrollX = kLayout.fieldScrollX;
const RecordWord kFieldScrollY = kLayout.fieldScrollY;

// Surface accessor selectors: the index ctlPosSetter takes.
constexpr RecordWord kLeft = 0, kTop = 1, kWidth = 2, kHeight = 3;

// Property flags: 0, or 2 on the second name of a shared field (ClickToClose, ClickToStop's byte)
// and on the two properties without a group (ScrollX, ScrollY). The host gives the 2 its meaning;
// the records only carry it.
constexpr RecordWord kPlain = 0, kAliasOrUngrouped = 2;

// PropertyRecords: group, name, type, flags, getter, setter, param.
RecordWord gSpriteProperties[7][zuno::property::kWords] = {
    {0, Text("Group"), Text("Integer"), kPlain, kNoFunction, Function(SpriteGroupSetter),
     kSpriteGroup},
    {0, Text("Priority"), Text("Integer"), kPlain, kNoFunction, Function(SpritePrioritySetter),
     kSpritePriority},
    {0, Text("Image"), Text("Picture"), kPlain, kNoFunction, Function(SpriteImageSetter),
     kSpritePicture},
    {0, Text("Y"), Text("Integer"), kPlain, kNoFunction, kNoFunction, kSpriteY},
    {0, Text("X"), Text("Integer"), kPlain, kNoFunction, kNoFunction, kSpriteX},
    {0, Text("ScreenY"), Text("Integer"), kPlain, Function(SpriteScreenYGetter),
     Function(SpriteScreenYSetter), 0},
    {0, Text("ScreenX"), Text("Integer"), kPlain, Function(SpriteScreenXGetter),
     Function(SpriteScreenXSetter), 0},
};

// MethodRecords: function, zero, declaration.
RecordWord gSpriteMethods[1][zuno::method::kWords] = {
    {Function(SpriteCloseMethod), 0, Text("Close")},
};

RecordWord gSpriteClass[zuno::class_record::kWords] = {
    /* 0 version */ zuno::kInterfaceVersion,
    /* 1 name */ Text("Sprite"),
    /* 2 */ 0,
    /* 3 dataSize */ kLayout.spriteSize,
    /* 4 dataOffset, written by the host */ 0,
    /* 5 constructor */ Function(SpriteConstructor),
    /* 6 */ 0,
    /* 7 properties */ List(gSpriteProperties),
    /* 8 */ 7,
    /* 9 methods */ List(gSpriteMethods),
    /* 10 */ 1,
};

RecordWord gFieldProperties[11][zuno::property::kWords] = {
    {Text("Behavior"), Text("FrameSpeed"), Text("Integer"), kPlain, kNoFunction, kNoFunction,
     kFieldFrameSpeed},
    {Text("Behavior"), Text("ClickToStop"), Text("Boolean"), kPlain, kNoFunction, kNoFunction,
     kFieldClickToStop},
    {Text("Behavior"), Text("ClickToClose"), Text("Boolean"), kAliasOrUngrouped, kNoFunction,
     kNoFunction, kFieldClickToStop},
    {Text("Appearance"), Text("Backdrop"), Text("Picture"), kPlain, kNoFunction,
     Function(BlitfieldBackdropSetter), kFieldBackdrop},
    {Text("Appearance"), Text("Depth"), Text("Integer"), kPlain, kNoFunction,
     Function(BlitfieldDepthSetter), kFieldDepth},
    {Text("Appearance"), Text("SurfaceWidth"), Text("Integer"), kPlain,
     Function(BlitfieldSurfaceGetter), Function(BlitfieldSurfaceSetter), kWidth},
    {Text("Appearance"), Text("SurfaceHeight"), Text("Integer"), kPlain,
     Function(BlitfieldSurfaceGetter), Function(BlitfieldSurfaceSetter), kHeight},
    {Text("Appearance"), Text("SurfaceLeft"), Text("Integer"), kPlain,
     Function(BlitfieldSurfaceGetter), Function(BlitfieldSurfaceSetter), kLeft},
    {Text("Appearance"), Text("SurfaceTop"), Text("Integer"), kPlain,
     Function(BlitfieldSurfaceGetter), Function(BlitfieldSurfaceSetter), kTop},
    {0, Text("ScrollY"), Text("Integer"), kAliasOrUngrouped, kNoFunction, kNoFunction,
     kFieldScrollY},
    {0, Text("ScrollX"), Text("Integer"), kAliasOrUngrouped, kNoFunction, kNoFunction,
     kFieldScrollX},
};

RecordWord gFieldMethods[9][zuno::method::kWords] = {
    {Function(BlitfieldRunMethod), 0, Text("Run")},
    {Function(BlitfieldStopMethod), 0, Text("Close")},
    {Function(BlitfieldStopMethod), 0, Text("Stop")},
    {Function(BlitfieldNewSpriteMethod), 0,
     Text("NewSprite(Image as Picture, X as Integer, Y as Integer) as Sprite")},
    {Function(BlitfieldAttachMethod), 0, Text("Attach(s as Sprite)")},
    {Function(BlitfieldKeyTestMethod), 0, Text("KeyTest(KeyCode as Integer) as Boolean")},
    {Function(BlitfieldScrollMethod), 0, Text("Scroll(dx as Integer, dy as Integer)")},
    {Function(BlitfieldUpdateMethod), 0, Text("Update")},
    {Function(BlitfieldPaintTileMethod), 0, Text("PaintTile(XPos as Integer, YPos as Integer)")},
};

RecordWord gFieldHooks[zuno::hook::kWords] = {
    /* 0 constructor */ Function(BlitfieldConstructor),
    /* 1 */ 0,
    /* 2 redraw */ Function(BlitfieldRedraw),
    /* 3-8 */ 0,
    0,
    0,
    0,
    0,
    0,
    /* 9 open */ Function(BlitfieldOpen),
    /* 10 close */ Function(BlitfieldClose),
};

RecordWord gFieldControl[zuno::control_record::kWords] = {
    /* 0 version */ zuno::kInterfaceVersion,
    /* 1 name */ Text("Blitfield"),
    /* 2 dataSize */ kLayout.fieldSize,
    /* 3 */ 0,
    /* 4-7 */ 188,
    189,
    256,
    192,
    /* 8 properties */ List(gFieldProperties),
    /* 9 */ 11,
    /* 10 methods */ List(gFieldMethods),
    /* 11 */ 9,
    /* 12 events */ reinterpret_cast<RecordWord>(events::List()),
    /* 13 */ events::kCount,
    /* 14 hooks */ reinterpret_cast<RecordWord>(gFieldHooks),
    /* 15 dataOffset, written by the host */ 0,
};

static_assert(zuno::hook::kConstructor == 0 && zuno::hook::kRedraw == 2 && zuno::hook::kOpen == 9 &&
              zuno::hook::kClose == 10);
static_assert(zuno::class_record::kDataOffset == 4 && zuno::control_record::kDataOffset == 15);

}  // namespace

RecordWord* SpriteClass() noexcept {
  return gSpriteClass;
}
RecordWord* BlitfieldControl() noexcept {
  return gFieldControl;
}

}  // namespace blitfield::records
