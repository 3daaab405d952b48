// The orientation a camera recorded for its picture (EXIF tag 274), read by our own bounded parser
// because the decoder here exposes no properties for JPEG, and the rotate and flip that make a picture
// upright, composed with the user's quarter turns. Window-free.
//
// Orientation values, as the tag defines them, and the step that makes the stored picture upright:
//   1 upright already             5 transpose (mirror along the top-left to bottom-right diagonal)
//   2 mirror left to right        6 rotate 90 degrees clockwise
//   3 rotate 180 degrees          7 transverse (mirror along the top-right to bottom-left diagonal)
//   4 mirror top to bottom        8 rotate 270 degrees clockwise (90 anticlockwise)
// 0 means "no orientation": no tag, a broken or hostile file, or a value outside 1..8. The viewer
// treats 0 like 1.
#pragma once
#include <cstddef>
#include <cstdint>

#include "display/geometry.h"
#include "image/pixels.h"

// ---- reading the tag ----

// The orientation of a JPEG (tag 274 in the first IFD of its APP1 "Exif" segment, which may follow
// other APPn segments) or a TIFF (tag 274 in its first IFD), either byte order, from the file's bytes.
// Returns 1..8, or 0. Reads nothing outside data[0, size); a truncated segment, an offset or count
// that points outside the segment, a tag of the wrong type (not SHORT) or count (not 1) gives 0.
// Only the first IFD is read, so offset chains cannot loop.
int exifOrientation(const uint8_t* data, size_t size);

// The same from a file read piece by piece, so a TIFF whose first IFD sits behind its image data needs
// no whole-file read. `readAt` copies up to `count` bytes from `offset` into `out` and returns how
// many it copied (fewer only at the end of the file or on a read error). At most about 64 KiB is held
// at a time, and the marker walk of a JPEG stops after a bounded number of segments.
struct ByteSource {
    void* context = nullptr;
    size_t (*readAt)(void* context, uint64_t offset, uint8_t* out, size_t count) = nullptr;
    uint64_t size = 0;  // the file's length in bytes
};
int exifOrientation(const ByteSource& source);

// ---- applying it ----

// A rotate-then-mirror step: first `turns` quarter turns clockwise (0..3), then, when `mirror` is set,
// a mirror left to right. Every combination of the eight orientations and the user's quarter turns is
// one of these eight.
struct OrientationTransform {
    int turns = 0;
    bool mirror = false;
    bool operator==(const OrientationTransform& o) const { return turns == o.turns && mirror == o.mirror; }
    bool operator!=(const OrientationTransform& o) const { return !(*this == o); }
};

// The step that makes a picture stored with `orientation` upright; nothing for 0, 1 or an unknown value.
OrientationTransform uprightTransform(int orientation);

// `first` followed by `userTurns` more quarter turns clockwise (any integer; taken modulo 4).
OrientationTransform withUserTurns(OrientationTransform first, int userTurns);

// `first` followed by `then`, as one step.
OrientationTransform composeTransforms(OrientationTransform first, OrientationTransform then);

// The step that undoes `t`: composeTransforms(t, inverseTransform(t)) does nothing.
OrientationTransform inverseTransform(OrientationTransform t);

// The GDI+ RotateFlipType value (0..7: RotateNoneFlipNone, Rotate90FlipNone, Rotate180FlipNone,
// Rotate270FlipNone, RotateNoneFlipX, Rotate90FlipX, Rotate180FlipX, Rotate270FlipX) of a step.
// GDI+ documents each as a turn followed by a flip, which is exactly an OrientationTransform:
// turns + 4 x mirror. To apply one, prefer portableRotateFlip below.
int rotateFlipType(OrientationTransform t);

// The one GDI+ step that makes a picture stored with `orientation` upright and then applies the
// user's `userTurns` quarter turns clockwise.
int rotateFlipType(int orientation, int userTurns);

// The same step as one or two RotateFlip calls that every GDI+ carries out alike. Wine's GDI+ mirrors
// before it turns, so there Rotate90FlipX and Rotate270FlipX (5 and 7) come out exchanged; a mirror
// after an odd number of turns is therefore given as the turn (1 or 3) and then RotateNoneFlipX (4).
// The other six values mean the same either way and stay single calls.
struct RotateFlipSteps {
    int count = 0;  // 1 or 2
    int types[2] = {0, 0};
};
RotateFlipSteps portableRotateFlip(OrientationTransform t);

// True when the step exchanges width and height (an odd number of quarter turns).
bool swapsAxes(OrientationTransform t);

// The size of the picture after the step: the upright natural size for uprightTransform.
NaturalSize orientedSize(NaturalSize stored, OrientationTransform t);

// Where the stored pixel (x, y) of a width x height picture lands after the step.
Point orientedPoint(int32_t x, int32_t y, int32_t width, int32_t height, OrientationTransform t);

// Copies 32-bpp `source` (Bgra32, Pbgra32 or Bgrx32, copied byte for byte) into `target` through the
// step. The target must have the oriented size and must not overlap the source. Returns false and
// writes nothing when the sizes, strides or layout do not fit.
bool orientPixels(const ConstPixels& source, const Pixels& target, OrientationTransform t);
