// Reduction of a picture that arrives row by row, for pictures too large to hold whole: each row
// is taken as it comes and folded into the rows of the result it covers, so besides the result
// only one row of sums per target row in progress is held. An area-averaging (box) filter with
// exact fractional coverage, in premultiplied alpha. Window-free.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

class BandReducer {
public:
    // A reduction of a sourceWidth x sourceHeight picture to exactly target (each extent at least
    // 1 and at most the source's), written premultiplied, top row first, stride width x 4.
    // False when the sizes do not fit or there is no memory.
    bool start(int32_t sourceWidth, int32_t sourceHeight, uint8_t* target, int32_t targetWidth, int32_t targetHeight);
    // The next source row, top row first: sourceWidth premultiplied BGRA pixels.
    void addRow(const uint8_t* row);
    // Every source row has been added.
    bool finished() const { return rowsIn_ == sourceHeight_; }

private:
    void emit(int32_t targetRow);

    int32_t sourceWidth_ = 0, sourceHeight_ = 0, targetWidth_ = 0, targetHeight_ = 0;
    int32_t rowsIn_ = 0;
    uint8_t* target_ = nullptr;
    // Where each source column goes: its first target column and the share of it that falls there
    // (the rest falls in the next one), each already divided by the target pixel's width.
    std::unique_ptr<int32_t[]> column_;
    std::unique_ptr<float[]> first_, second_;
    std::unique_ptr<float[]> across_;    // the current source row reduced across
    std::unique_ptr<float[]> sums_[2];   // the target row being made and the next one
    int32_t current_ = 0;                // the target row sums_[0] holds
};
