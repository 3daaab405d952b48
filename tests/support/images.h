// Image fixtures written by the tests themselves: every format the viewer reads, made with the
// GDI+ encoders (ICO by hand, EMF through GDI), and broken files. Nothing here uses GoogleTest,
// so the sample-gallery generator shares it.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Gdiplus {
class Bitmap;
}

namespace test {

enum class ImageFormat { Bmp, Png, Jpeg, Gif, Tiff, Ico, Emf };

// Lower-case extension with the dot (".bmp", ".png", ".jpg", ".gif", ".tif", ".ico", ".emf").
const char* extensionOf(ImageFormat format);
const char* nameOf(ImageFormat format);  // "BMP", "PNG", ...

// Colours are 0xRRGGBB. GIF keeps exact colours only when each component is one of 00, 33, 66,
// 99, CC, FF (its palette); JPEG is lossy (compare with a tolerance of about 24 per component).
enum class PatternKind {
    Solid,        // all `a`
    Checker,      // squares of `cell` pixels, `a` where (x / cell + y / cell) is even, else `b`
    Quadrants,    // top-left a, top-right b, bottom-left c, bottom-right d
    HorizontalGradient,  // a at the left edge to b at the right edge
    VerticalGradient,    // a at the top to b at the bottom
    Columns,      // stripes `cell` pixels wide, `a` first, then `b`, from left to right
    Rows,         // stripes `cell` pixels high, `a` first, then `b`, from top to bottom
};

struct Pattern {
    PatternKind kind = PatternKind::Solid;
    uint32_t a = 0xFF0000, b = 0x0000FF, c = 0x00FF00, d = 0xFFFFFF;
    int cell = 8;

    static Pattern solid(uint32_t rgb) { return Pattern{PatternKind::Solid, rgb}; }
    static Pattern checker(uint32_t a, uint32_t b, int cell) { return Pattern{PatternKind::Checker, a, b, 0, 0, cell}; }
    static Pattern quadrants(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        return Pattern{PatternKind::Quadrants, a, b, c, d};
    }
    static Pattern columns(uint32_t a, uint32_t b, int cell) { return Pattern{PatternKind::Columns, a, b, 0, 0, cell}; }
    static Pattern rows(uint32_t a, uint32_t b, int cell) { return Pattern{PatternKind::Rows, a, b, 0, 0, cell}; }
    static Pattern gradient(uint32_t from, uint32_t to, bool horizontal = true) {
        return Pattern{horizontal ? PatternKind::HorizontalGradient : PatternKind::VerticalGradient, from, to};
    }
    // The colour this pattern puts at (x, y) in a w x h image.
    uint32_t colourAt(int x, int y, int w, int h) const;
};

// Starts GDI+ for the process once (never shut down before exit); every helper calls it.
void ensureGdiplus();

// Writes a w x h image in `format` filled with `pattern`. Parent folders are made as needed.
bool writeImage(const std::string& path, ImageFormat format, int w, int h, const Pattern& pattern = Pattern());
// The extension decides the format (bmp, dib, png, jpg, jpeg, jpe, gif, tif, tiff, ico, emf).
bool writeImage(const std::string& path, int w, int h, const Pattern& pattern = Pattern());
// A photo as a camera writes it, with the orientation (EXIF tag 274, 0 leaves it out) it was taken
// at: a JPEG from the encoder with an APP1 "Exif" segment put in after its APP0, or an uncompressed
// RGB TIFF with the tag in its first IFD (written by hand), in either byte order. Other formats: false.
bool writeTaggedPhoto(const std::string& path, ImageFormat format, int w, int h, const Pattern& pattern,
                      int orientation, bool bigEndian = false);
// An icon file with one 32-bpp image per size (each at most 256).
bool writeIco(const std::string& path, const std::vector<int>& sizes, const Pattern& pattern = Pattern());
// An enhanced metafile w x h pixels (at the screen's resolution) painted with the pattern's
// colour `a` and, for Quadrants, the four quarters.
bool writeEmf(const std::string& path, int w, int h, const Pattern& pattern = Pattern());
// Multi-frame GIF or TIFF: one frame per colour, each solid.
bool writeMultiFrame(const std::string& path, ImageFormat format, int w, int h, const std::vector<uint32_t>& colours);

// Saves a GDI+ bitmap with the encoder for `format` (BMP, PNG, JPEG, TIFF; GIF is written by
// hand because the encoder here writes files the decoder refuses).
bool saveBitmap(Gdiplus::Bitmap& bitmap, const std::string& path, ImageFormat format, int jpegQuality = 90);

// Broken files.
bool writeTruncatedCopy(const std::string& source, const std::string& target, double fraction = 0.5);
bool writeZeroSize(const std::string& path);
bool writeRandomBytes(const std::string& path, size_t size, uint32_t seed = 1);
// A BMP or PNG whose header claims 0 x 0 pixels (the rest of the file well formed).
bool writeZeroDimensionImage(const std::string& path, ImageFormat format);

// What GDI+ makes of a file: whether it decodes, its size, frame count and 32-bpp pixels.
struct DecodedImage {
    bool ok = false;
    int width = 0, height = 0;
    unsigned frames = 0;                 // in the first frame dimension (pages or time)
    std::vector<uint32_t> argb;          // width * height, 0xAARRGGBB, top row first
    uint32_t pixel(int x, int y) const { return argb[size_t(y) * width + x]; }
    uint32_t rgb(int x, int y) const { return pixel(x, y) & 0xFFFFFF; }
};
DecodedImage decodeImage(const std::string& path);

// True when each of the three components of the two 0xRRGGBB colours differs by at most `tolerance`.
bool sameColour(uint32_t rgb1, uint32_t rgb2, int tolerance = 0);

}  // namespace test
