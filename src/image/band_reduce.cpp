#include "image/band_reduce.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

bool BandReducer::start(int32_t sourceWidth, int32_t sourceHeight, uint8_t* target, int32_t targetWidth,
                        int32_t targetHeight) {
    if (sourceWidth <= 0 || sourceHeight <= 0 || targetWidth <= 0 || targetHeight <= 0 || !target) return false;
    if (targetWidth > sourceWidth || targetHeight > sourceHeight) return false;
    sourceWidth_ = sourceWidth;
    sourceHeight_ = sourceHeight;
    targetWidth_ = targetWidth;
    targetHeight_ = targetHeight;
    target_ = target;
    rowsIn_ = 0;
    current_ = 0;
    const size_t w = size_t(sourceWidth), tw = size_t(targetWidth) * 4 + 4;
    column_.reset(new (std::nothrow) int32_t[w]);
    first_.reset(new (std::nothrow) float[w]);
    second_.reset(new (std::nothrow) float[w]);
    across_.reset(new (std::nothrow) float[tw]);
    sums_[0].reset(new (std::nothrow) float[tw]);
    sums_[1].reset(new (std::nothrow) float[tw]);
    if (!column_ || !first_ || !second_ || !across_ || !sums_[0] || !sums_[1]) return false;
    std::fill(sums_[0].get(), sums_[0].get() + tw, 0.0f);
    std::fill(sums_[1].get(), sums_[1].get() + tw, 0.0f);
    // Source column x covers [x, x + 1) of the source, [x, x + 1) / scale of the target: at most two
    // target columns, since scale >= 1.
    const double scale = double(sourceWidth) / targetWidth;
    for (int32_t x = 0; x < sourceWidth; ++x) {
        const double from = x / scale, to = (x + 1) / scale;
        int32_t c = int32_t(std::floor(from));
        if (c >= targetWidth) c = targetWidth - 1;
        const double split = std::min(to, double(c + 1));
        column_[x] = c;
        first_[x] = float(split - from);
        second_[x] = c + 1 < targetWidth ? float(to - split) : 0.0f;
    }
    return true;
}

void BandReducer::addRow(const uint8_t* row) {
    if (rowsIn_ >= sourceHeight_) return;
    float* across = across_.get();
    std::fill(across, across + size_t(targetWidth_) * 4 + 4, 0.0f);
    for (int32_t x = 0; x < sourceWidth_; ++x) {
        const uint8_t* p = row + size_t(x) * 4;
        float* a = across + size_t(column_[x]) * 4;
        const float f = first_[x], s = second_[x];
        for (int k = 0; k < 4; ++k) {
            a[k] += f * p[k];
            a[k + 4] += s * p[k];  // the spare pixel at the end takes a last column's zero share
        }
    }
    // The same split down: this source row covers [y, y + 1) / scale of the target rows.
    const double scale = double(sourceHeight_) / targetHeight_;
    const int32_t y = rowsIn_++;
    const double from = y / scale, to = (y + 1) / scale;
    int32_t r = std::min(int32_t(std::floor(from)), targetHeight_ - 1);
    while (r > current_) {
        emit(current_);
        std::swap(sums_[0], sums_[1]);
        std::fill(sums_[1].get(), sums_[1].get() + size_t(targetWidth_) * 4 + 4, 0.0f);
        ++current_;
    }
    const double split = std::min(to, double(r + 1));
    const float f = float(split - from), s = r + 1 < targetHeight_ ? float(to - split) : 0.0f;
    float* mine = sums_[0].get();
    float* next = sums_[1].get();
    for (size_t i = 0, n = size_t(targetWidth_) * 4; i < n; ++i) {
        mine[i] += f * across[i];
        next[i] += s * across[i];
    }
    if (rowsIn_ == sourceHeight_) emit(current_);
}

void BandReducer::emit(int32_t targetRow) {
    // The shares are measured in target pixels, so each target pixel's weights already sum to one.
    const float* sums = sums_[0].get();
    uint8_t* out = target_ + size_t(targetRow) * size_t(targetWidth_) * 4;
    for (int32_t x = 0; x < targetWidth_; ++x) {
        int v[4];
        for (int k = 0; k < 4; ++k) v[k] = std::min(255, std::max(0, int(sums[size_t(x) * 4 + k] + 0.5f)));
        for (int k = 0; k < 3; ++k) v[k] = std::min(v[k], v[3]);  // no premultiplied colour above its alpha
        for (int k = 0; k < 4; ++k) out[size_t(x) * 4 + k] = uint8_t(v[k]);
    }
}
