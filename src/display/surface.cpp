/*
 * Moves, fills and empties a memory drawing surface; assignment, adopt and release all pass
 * through dropBitmap, which deselects the bitmap before deleting it.
 */
#include "display/surface.h"

#include <type_traits>
#include <utility>

// A copy would release the same handles twice.
static_assert(!std::is_copy_constructible<Surface>::value && std::is_nothrow_move_constructible<Surface>::value,
              "a Surface is moved, never copied");

Surface& Surface::operator=(Surface&& other) noexcept {
    if (this != &other) {
        // Moving dc_ in first would replace the old dc while its bitmap is still selected.
        release();
        dc_ = std::move(other.dc_);
        bitmap_ = std::move(other.bitmap_);
        selected_ = std::move(other.selected_);
        width_ = std::exchange(other.width_, 0);
        height_ = std::exchange(other.height_, 0);
    }
    return *this;
}

bool Surface::makeDC(HDC reference) {
    // An existing dc is kept and `reference` ignored.
    if (!dc_) dc_.reset(CreateCompatibleDC(reference));
    return dc_.valid();
}

void Surface::adopt(ScopedBitmap bitmap, int32_t w, int32_t h) {
    // Comes before the check, so a null bitmap still leaves the surface empty at 0 x 0.
    dropBitmap();
    if (!dc_ || !bitmap) return;
    selected_ = SelectObjectScope(dc_.get(), bitmap.get());
    bitmap_ = std::move(bitmap);
    width_ = w;
    height_ = h;
}

void Surface::dropBitmap() {
    selected_.restore();
    bitmap_.reset();
    width_ = 0;
    height_ = 0;
}

void Surface::release() {
    dropBitmap();
    dc_.reset();
}
