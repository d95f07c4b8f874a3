// The plug-in on the host emulator, with a look at the library's own records inside the
// instances it made: the engine's state is read (and, to stage a case, written) in place.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/blitfield_state.h"
#include "engine/collisions.h"
#include "engine/image_cache.h"
#include "engine/sprite_data.h"
#include "gfx/offscreen_image.h"
#include "host_fixture.h"

class EngineTest : public HostTest {
 protected:
  blitfield::SpriteData* Sprite(zuno::Ref s) {
    return static_cast<blitfield::SpriteData*>(static_cast<void*>(host().RecordOf(s)));
  }
  blitfield::BlitfieldState* Field(zuno::Ref f) {
    return static_cast<blitfield::BlitfieldState*>(static_cast<void*>(host().RecordOf(f)));
  }

  // A window holding one field of the given size at (10, 10). Shown unless asked not to: the
  // open hook, then a redraw, which builds the buffers at run time.
  zuno::Ref AddField(int32_t width, int32_t height, bool show = true) {
    zuno::Window& w = host().OpenWindow(width + 20, height + 20);
    window_ = &w;
    zuno::Ref field = host().AddControl(w, "Blitfield", 10, 10, width, height);
    if (show) host().Show(w);
    return field;
  }
  zuno::Window& LastWindow() { return *window_; }

  zuno::Ref Picture(int32_t width, int32_t height, zuno::Rgb colour = {200, 30, 30}) {
    return host().MakePicture(width, height, 32, [colour](int32_t, int32_t) { return colour; });
  }

  zuno::Ref NewSprite(zuno::Ref field, zuno::Ref picture, int32_t x = 0, int32_t y = 0) {
    return host().Call(field, "NewSprite", {picture, x, y}).ref;
  }

  // The attached sprites' instances in list order.
  std::vector<zuno::Ref> List(zuno::Ref field) {
    std::vector<zuno::Ref> out;
    const blitfield::PtrArray& list = Field(field)->sprites;
    for (uint32_t i = 0; i < list.count; ++i) {
      out.push_back(static_cast<blitfield::SpriteData*>(list.items[i])->instance);
    }
    return out;
  }

  const blitfield::ImageCacheEntry* CacheEntry(zuno::Ref field, uint32_t i) {
    return static_cast<const blitfield::ImageCacheEntry*>(Field(field)->imageCache.items[i]);
  }

  int Count(const std::vector<std::string>& log, std::string_view prefix) {
    int n = 0;
    for (const std::string& line : log) n += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }

 private:
  zuno::Window* window_ = nullptr;
};
