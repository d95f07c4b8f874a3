// Bitmaps, memory DCs and selection. A bitmap is selected into at most one DC at a time and
// cannot be deleted while it is; the default 1 x 1 monochrome bitmap is a stock object that
// every memory DC may hold at once and that deleting leaves alone.
#include "platform/gdi_objects.h"

#include <cstdlib>
#include <memory>
#include <utility>

#include "platform/handle_table.h"
#include "platform/standin.h"

namespace standin {
namespace {

struct FreeStore {
  void operator()(uint8_t* p) const noexcept { std::free(p); }
};

struct Bitmap {
  // Owns the pixels. `surface.bits` points into this same heap block, so moving a Bitmap into or
  // between table slots leaves the view valid.
  std::unique_ptr<uint8_t, FreeStore> store;
  pixels::Surface surface;
  uintptr_t selectedIn = 0;  // the DC that holds it, 0 when free
  bool stock = false;
};

struct Dc {
  // A handle, not a pointer: Find's pointers last only until the table's next Add or Remove, so
  // the bitmap is looked up again at each use.
  uintptr_t bitmap = 0;
};

struct Gdi {
  HandleTable<Bitmap, HandleKind::kBitmap> bitmaps;
  HandleTable<Dc, HandleKind::kDc> dcs;
  uintptr_t stock = 0;
};

Gdi& State() noexcept {
  return Immortal<Gdi>();
}

uintptr_t Key(const void* handle) noexcept {
  return reinterpret_cast<uintptr_t>(handle);
}

uintptr_t NewBitmap(int32_t width, int32_t height, int64_t stride, int32_t depth, bool stock,
                    uint8_t** store) noexcept {
  const int64_t bytes = stride * height;
  // The height test stands before the division, which would otherwise divide by zero.
  if (stride <= 0 || height <= 0 || bytes / height != stride) return 0;
  if constexpr (sizeof(size_t) < sizeof(int64_t)) {
    if (bytes > static_cast<int64_t>(SIZE_MAX)) return 0;
  }
  Bitmap bitmap;
  // calloc: large stores come zeroed from the system without being touched here.
  bitmap.store.reset(static_cast<uint8_t*>(std::calloc(static_cast<size_t>(bytes), 1)));
  if (!bitmap.store) return 0;
  uint8_t* bits = bitmap.store.get();
  bitmap.surface = {bits, width, height, static_cast<int32_t>(stride), depth};
  bitmap.stock = stock;
  // Add takes the bitmap by value, so when it returns 0 the pixels are freed with its argument;
  // `store` is therefore written only for a live handle.
  const uintptr_t handle = State().bitmaps.Add(std::move(bitmap));
  if (handle != 0 && store != nullptr) *store = bits;
  return handle;
}

uintptr_t StockBitmap() noexcept {
  Gdi& gdi = State();
  // Made on first need. A failed attempt leaves 0, so the next call tries again.
  if (gdi.stock == 0) gdi.stock = NewBitmap(1, 1, 2, 1, true, nullptr);
  return gdi.stock;
}

}  // namespace

HBITMAP AddBitmap(int32_t width, int32_t height, int64_t stride, int32_t depth,
                  uint8_t** store) noexcept {
  // Surface keeps the stride in 32 bits; a larger one would be cut by the cast in NewBitmap.
  if (stride > INT32_MAX) return nullptr;
  return reinterpret_cast<HBITMAP>(NewBitmap(width, height, stride, depth, false, store));
}

const pixels::Surface* SelectedSurface(HDC hdc, bool* writable) noexcept {
  Gdi& gdi = State();
  const Dc* dc = gdi.dcs.Find(Key(hdc));
  if (dc == nullptr) return nullptr;
  const Bitmap* bitmap = gdi.bitmaps.Find(dc->bitmap);
  if (bitmap == nullptr) return nullptr;
  if (writable != nullptr) *writable = !bitmap->stock;
  return &bitmap->surface;
}

}  // namespace standin

using standin::Key;
using standin::State;

HDC CreateCompatibleDC(HDC hdc) {
  standin::Gdi& gdi = State();
  if (hdc != nullptr && gdi.dcs.Find(Key(hdc)) == nullptr) return nullptr;
  const uintptr_t stock = standin::StockBitmap();
  if (stock == 0) return nullptr;
  return reinterpret_cast<HDC>(gdi.dcs.Add(standin::Dc{stock}));
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  standin::Gdi& gdi = State();
  standin::Dc* dc = gdi.dcs.Find(Key(hdc));
  standin::Bitmap* next = gdi.bitmaps.Find(Key(object));
  if (dc == nullptr || next == nullptr) return nullptr;
  const uintptr_t previous = dc->bitmap;
  // Must precede the next test: a bitmap already in this DC has `selectedIn` set and would be
  // refused as held.
  if (previous == Key(object)) return object;
  if (next->selectedIn != 0) return nullptr;  // held by another DC
  if (standin::Bitmap* old = gdi.bitmaps.Find(previous)) old->selectedIn = 0;
  // The stock bitmap is never marked, which lets many DCs hold it. For others this mark and the
  // DC's `bitmap` must change together.
  if (!next->stock) next->selectedIn = Key(hdc);
  dc->bitmap = Key(object);
  return reinterpret_cast<HGDIOBJ>(previous);
}

BOOL DeleteDC(HDC hdc) {
  standin::Gdi& gdi = State();
  const standin::Dc* dc = gdi.dcs.Find(Key(hdc));
  if (dc == nullptr) return FALSE;
  // Done before Remove, which resets the slot and with it `dc->bitmap`. The bitmap itself survives
  // and can be selected or deleted again.
  if (standin::Bitmap* bitmap = gdi.bitmaps.Find(dc->bitmap)) bitmap->selectedIn = 0;
  gdi.dcs.Remove(Key(hdc));
  return TRUE;
}

BOOL DeleteObject(HGDIOBJ object) {
  standin::Gdi& gdi = State();
  const standin::Bitmap* bitmap = gdi.bitmaps.Find(Key(object));
  if (bitmap == nullptr) return FALSE;
  if (bitmap->stock) return TRUE;  // stock objects are never freed
  if (bitmap->selectedIn != 0) return FALSE;
  // Resetting the slot frees the pixels, so pointers handed out through `store` die here.
  gdi.bitmaps.Remove(Key(object));
  return TRUE;
}

int StandinLiveBitmaps(void) {
  standin::Gdi& gdi = State();
  // Leaves out the stock bitmap once it exists: two created bitmaps plus stock give 3 - 1 = 2.
  return gdi.bitmaps.Live() - (gdi.stock != 0 ? 1 : 0);
}

int StandinLiveDCs(void) {
  return State().dcs.Live();
}
