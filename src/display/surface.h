// A memory drawing surface for the canvas and the work copy.
#pragma once
#include <windows.h>

#include <cstdint>
#include <utility>

#include "core/holders.h"

// A memory drawing surface: its own memory dc with at most one bitmap selected in. The dc's own
// first bitmap goes back in before a bitmap is deleted, and the dc goes last. Move-only.
class Surface {
public:
    Surface() = default;
    Surface(Surface&& other) noexcept { *this = std::move(other); }
    Surface& operator=(Surface&& other) noexcept;
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    HDC dc() const { return dc_.get(); }
    HBITMAP bitmap() const { return bitmap_.get(); }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }

    // A memory dc compatible with `reference` (null: the screen) unless there is one. False when
    // there is none afterwards.
    bool makeDC(HDC reference = nullptr);
    // Selects `bitmap` (w x h) in, after the previous bitmap is gone. Nothing without a dc or a bitmap.
    void adopt(ScopedBitmap bitmap, int32_t w, int32_t h);
    // The bitmap goes; the dc stays.
    void dropBitmap();
    // The bitmap goes, then the dc.
    void release();

private:
    // Members go in reverse order: the selection is undone, then the bitmap deleted, then the dc.
    ScopedMemoryDC dc_;
    ScopedBitmap bitmap_;
    SelectObjectScope selected_;
    int32_t width_ = 0;
    int32_t height_ = 0;
};
