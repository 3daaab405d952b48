// The texts of the status bar parts and the caption. Window-free; out buffers are bounded by `capacity`.
#pragma once
#include <cstddef>
#include <cstdint>

// The status bar's part 0: "\t1.50 KB", or "\t! KB" when the size could not be read.
void fileSizeText(char* out, std::size_t capacity, bool known, uint32_t bytes);
// The status bar's part 1: "\t1024x768x24".
void dimensionsText(char* out, std::size_t capacity, uint32_t width, uint32_t height, int bitsPerPixel);
// The status bar's part 2: "\t25%": the tile box against the natural width in collage mode, else zoomNow.
void zoomText(char* out, std::size_t capacity, bool collage, int32_t collagesize, uint32_t naturalWidth,
              uint32_t zoomNow);
// Scroll positions across an overflow: overflow / step + 1, or 0 without overflow.
int32_t scrollSteps(int32_t overflow, int32_t scrollStep);
// (overflowOf, the overflow itself, is the paint module's: display/paint_rules.h.)
// Part 3 outside collage with scrolling possible: "\t H:13 V:5"; the labels are cut to three characters.
void scrollStepsText(char* out, std::size_t capacity, const char* hLabel, const char* vLabel,
                     int32_t overflowX, int32_t overflowY, int32_t scrollStep);
// The status bar's parts: their widths at 96 DPI (part 0 first).
constexpr std::size_t kStatusPartCountAll = 7;
extern const int32_t kStatusPartWidthsAt96[kStatusPartCountAll];
// The space a part needs around its text at `dpi`, on both sides together.
int32_t statusPartPadding(uint32_t dpi);
// The parts' right edges at `dpi`: each part's width at 96 DPI scaled to `dpi`, widened where
// `needed` (each part's text width in the bar's font with statusPartPadding; may be null) asks for
// more, so no text is cut. At 96 DPI with texts that fit, the edges are those of the 96-DPI widths.
void statusPartEdges(const int32_t* needed, uint32_t dpi, int32_t (&edges)[kStatusPartCountAll]);
// The status bar's part 4: "\t5/12" for index 4 of 12.
void positionText(char* out, std::size_t capacity, uint32_t current, std::size_t count);
// The caption for a shown image: name without extension (or the full path), " - ", the product, and
// " (Zoom: w x h)" unless zoomNow is 100.
void captionText(char* out, std::size_t capacity, const char* path, bool fullname, const char* product,
                 uint32_t zoomNow, int32_t shownWidth, int32_t shownHeight);
