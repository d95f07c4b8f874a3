// Every function that the declaration records hand to the host: hooks, accessors and methods
// of Sprite and Blitfield. Each takes the instance first and crosses the boundary with the C
// calling convention; none lets an exception out. The engine that a plug-in is built with
// defines them, together with the record layout (plugin/record_layout.h).
#pragma once

#include <cstdint>

#include "hostapi/host_interface.h"

extern "C" {

// Sprite.
void ZUNO_CALL SpriteConstructor(HostRef instance) noexcept;
void ZUNO_CALL SpriteCloseMethod(HostRef instance) noexcept;
void ZUNO_CALL SpriteImageSetter(HostRef instance, int32_t param, HostRef picture) noexcept;
void ZUNO_CALL SpriteGroupSetter(HostRef instance, int32_t param, int32_t value) noexcept;
void ZUNO_CALL SpritePrioritySetter(HostRef instance, int32_t param, int32_t value) noexcept;
int32_t ZUNO_CALL SpriteScreenXGetter(HostRef instance, int32_t param) noexcept;
int32_t ZUNO_CALL SpriteScreenYGetter(HostRef instance, int32_t param) noexcept;
void ZUNO_CALL SpriteScreenXSetter(HostRef instance, int32_t param, int32_t value) noexcept;
void ZUNO_CALL SpriteScreenYSetter(HostRef instance, int32_t param, int32_t value) noexcept;

// Blitfield hooks and accessors.
void ZUNO_CALL BlitfieldConstructor(HostRef instance) noexcept;
void ZUNO_CALL BlitfieldOpen(HostRef instance) noexcept;
void ZUNO_CALL BlitfieldRedraw(HostRef instance) noexcept;
void ZUNO_CALL BlitfieldClose(HostRef instance) noexcept;
void ZUNO_CALL BlitfieldDepthSetter(HostRef instance, int32_t param, int32_t value) noexcept;
void ZUNO_CALL BlitfieldBackdropSetter(HostRef instance, int32_t param, HostRef picture) noexcept;
int32_t ZUNO_CALL BlitfieldSurfaceGetter(HostRef instance, int32_t param) noexcept;
void ZUNO_CALL BlitfieldSurfaceSetter(HostRef instance, int32_t param, int32_t value) noexcept;

// Blitfield methods.
void ZUNO_CALL BlitfieldRunMethod(HostRef instance) noexcept;
void ZUNO_CALL BlitfieldStopMethod(HostRef instance) noexcept;  // "Close" and "Stop"
void ZUNO_CALL BlitfieldUpdateMethod(HostRef instance) noexcept;
HostRef ZUNO_CALL BlitfieldNewSpriteMethod(HostRef instance, HostRef image, int32_t x,
                                           int32_t y) noexcept;
void ZUNO_CALL BlitfieldAttachMethod(HostRef instance, HostRef sprite) noexcept;
uint8_t ZUNO_CALL BlitfieldKeyTestMethod(HostRef instance, int32_t keyCode) noexcept;
void ZUNO_CALL BlitfieldScrollMethod(HostRef instance, int32_t dx, int32_t dy) noexcept;
void ZUNO_CALL BlitfieldPaintTileMethod(HostRef instance, int32_t xpos, int32_t ypos) noexcept;

}  // extern "C"
