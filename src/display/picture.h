// The current picture, decoded by our own decoders (image/decode.h) at the scale it is drawn at, or
// by GDI+ for the kinds they leave to it: load, release, facts, quarter turns, scaled drawing and
// the scaled 32-bit BMP the wallpaper uses.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "core/holders.h"
#include "core/types.h"
#include "image/colour.h"  // ColourTarget
#include "image/exif.h"
#include "display/file_copy.h"
#include "display/geometry.h"
#include "image/image_check.h"  // kMaxPicturePixels, checkImage, claimedImageSize
#include "display/picture_stamp.h"

struct FrameStream;  // display/frame_stream.h

// 32-bit premultiplied pixels of our own, top row first, stride width x 4, and the platform's bitmap
// over them, made the first time they are drawn (so a picture decoded by our own decoders touches
// the platform's imaging library only on the window thread).
struct OwnPixels {
    Size size;           // the pixels' extent
    bool opaque = true;  // every alpha is 255: drawn as a plain copy
    // Our reduction made as the picture was decoded (over the budget), not yet replaced by the
    // reduction for a drawn size.
    bool reducedWhileDecoding = false;
    std::unique_ptr<uint8_t[]> pixels;
    mutable std::unique_ptr<Gdiplus::Bitmap> bitmap;  // PARGB over `pixels` (declared after it: goes first)
    // The bitmap over the pixels, made now when there is none; null when it cannot be made.
    Gdiplus::Bitmap* platformBitmap() const;
    uint64_t bytes() const { return pixels ? uint64_t(size.width) * uint64_t(size.height) * 4u : 0; }
};

// The picture reduced by our own filter for one drawn size and turn, kept so that a repaint, a
// transition or a scroll step at that size draws it again without reducing a second time.
struct ReducedPicture : OwnPixels {
    OrientationTransform view;  // the picture's view it was made for
};

// A part of a picture decoded alone at its natural scale, as shown: where the picture's pixels at the
// size it is drawn at would pass its budget, the part in view (and a margin) is held this way.
// `area` is where it lies in the picture as shown at its natural size.
struct PictureDetail : OwnPixels {
    Rect area;
};

// The loaded current image; width/height/x/y are written by the placement when painting. Move-only:
// the image belongs to it alone. It is either decoded by our own decoders (`own`: the pixels at the
// scale decoded, which may be less than the natural size) or by the platform (`image`: EMF, ICO,
// TIFF and what our decoders leave to it).
struct Picture {
    std::unique_ptr<Gdiplus::Image> image;
    // Our decoded pixels, as the file stores them and then turned by `applied`. Changed by drawing
    // (turned to the view where the platform enlarges them), hence mutable.
    mutable OwnPixels own;
    // The natural size as the file stores it, and the colour depth the status bar reports.
    NaturalSize stored;
    int32_t depth = 0;
    // The file's bytes the image is decoded from, alive as long as the image; kept with our own
    // pixels too, so the picture can be decoded again at a larger scale without the file.
    ComPtr<FileCopy> source;
    int32_t width = 0;
    int32_t height = 0;
    int32_t x = 0;
    int32_t y = 0;
    // The file the image was decoded from, and its stamp then (display/picture_stamp.h); empty
    // again whenever the image goes.
    char decodedPath[kPathSize] = {};
    FileStamp decodedStamp;
    // The orientation the file records (EXIF tag 274: 1..8, 0 for none), read at load.
    int32_t orientation = 0;
    // The step from the image as the file stores it to the picture on show: upright by `orientation`
    // (when the setting asks for it), then the user's quarter turns. Natural size, drawing and saving
    // all see the picture through it.
    OrientationTransform view;
    // The part of `view` already carried out on the decoded pixels themselves (turning is costly on
    // a large picture, so it happens only where the platform draws the picture enlarged); the rest is
    // applied to the reduced pixels. Changed by drawing, hence mutable.
    mutable OrientationTransform applied;
    // The one reduced copy, or none; dropped on load, release and rotation.
    mutable std::unique_ptr<ReducedPicture> reduced;
    // The size the picture was last drawn at (as shown), and the largest size (as shown) more of
    // our pixels were asked for, so a picture is asked for again only when the view grows.
    mutable Size drawnLast;
    Size asked;
    // The full-size pixels the picture may hold whole (PictureRequest::budget; 0: no limit). Drawn at
    // a size whose pixels pass it, the part in view is decoded alone (`detail`) and drawn from it.
    uint64_t budget = 0;
    mutable std::unique_ptr<PictureDetail> detail;
    // The part in view at the last paint, in the picture as shown at drawnLast; and the last part asked
    // for, as shown at its natural size.
    Rect inView;
    Rect detailAsked;
    // An animation's frames still to come (display/frame_stream.h), when the picture is one being
    // played; `own` holds the frame on show. None for a still.
    std::shared_ptr<FrameStream> frames;
};

// The largest picture file the viewer reads: the whole file is read into memory before decoding,
// unless it is over kWholeFileBytes and our decoders read it in parts (a BMP): then it is decoded
// where it lies, a window of rows at a time, and the picture keeps no copy of it (a decode again
// reads the file again, when its stamp is unchanged).
constexpr uint64_t kMaxPictureFileBytes = uint64_t(1) << 30;
constexpr uint64_t kWholeFileBytes = uint64_t(64) << 20;

// The full-size pixels a picture may be decoded to at once: a picture whose 32-bit pixels at the
// scale it needs would take more is decoded band by band and reduced as it goes (to the drawn size,
// or to the largest size within this budget when the view wants more). With the compressed copy,
// the reduction and a few rows, one picture stays within 256 MiB at its peak.
constexpr uint64_t kFullPixelBudget = uint64_t(128) << 20;
// Decoded pixels larger than this, once reduced for the drawn size, are let go: the reduction is
// what stays held, and a view that needs more has the picture decoded again from its copy. A
// picture drawn below its natural size whose pixels at the decoded scale would take more is
// reduced band by band as it is decoded, to the drawn size, so they are never held at all.
constexpr uint64_t kKeptDecodeBytes = uint64_t(32) << 20;

// How a picture is to be decoded: upright by its recorded orientation or not, at least at the size
// a plan draws it at (or `drawn`, as shown; none of either: full size), within `budget` bytes of
// full-size pixels, stopped soon once `cancel` is set.
struct PictureRequest {
    bool autorotate = true;
    const FitPlan* plan = nullptr;
    Size drawn;
    uint64_t budget = kFullPixelBudget;
    const std::atomic<bool>* cancel = nullptr;
    // The view to decode for instead of the upright one (a picture decoded again keeps its turns).
    const OrientationTransform* view = nullptr;
    // Only this part of the picture as shown at its natural size, decoded alone at that scale (a
    // detail); the picture's pixels are then that part, turned to the view.
    const Rect* region = nullptr;
    // The platform's decoders (which give the whole picture) are not started on a file whose
    // header claims more 32-bit pixels than this (0: no limit): OverBudget.
    uint64_t platformBudget = 0;
    // False: what our decoders leave to the platform is not decoded at all (LeftToPlatform), for a
    // decode made before the imaging library is up.
    bool platform = true;
    // An animated GIF or WebP comes with its frames to play (Picture::frames), its first frame on
    // show; without, as a still: the first frame alone.
    bool animate = false;
    // Colour management on or off, and the monitor's profile to convert to (none: sRGB).
    ColourTarget colour;
};

// What a load came to: the answer of our decoders, or of the platform's for the files they leave
// to it (Ok when it decoded the picture, Failed when it did not).
enum class LoadOutcome { Ok, Unreadable, Refused, Failed, Cancelled, OutOfMemory, OverBudget, LeftToPlatform };

// Afterwards the picture holds a decoded image with non-zero width and height, or is empty. The
// file is read whole into a read-only copy and closed before any decoder sees it; a file whose
// structure check fails (checkImage: a claim over kMaxPicturePixels, cut or broken structure) is
// refused before any decoder sees it, and the platform's decoder sees only what ours leave to it.
// The orientation a JPEG or TIFF records (EXIF tag 274) is read from the copy; with `autorotate`
// the picture is shown upright by it (natural size, drawing and saving all see the upright
// picture), without it as stored. The forms without a request decode at full size and turn
// pictures upright unless told otherwise. Safe on any thread: it shares nothing but the GDI+
// session, which our own decoders do not use.
LoadOutcome loadPicture(Picture& picture, const char* path, const PictureRequest& request);
void loadPicture(Picture& picture, const char* path, bool autorotate);
void loadPicture(Picture& picture, const char* path);
// The same from a copy already in memory (a picture decoded again from the copy it kept).
LoadOutcome loadPictureFromCopy(Picture& picture, const ComPtr<FileCopy>& copy, const PictureRequest& request);
// Destroys the decoded image and frees the copy of its file.
void releasePicture(Picture& picture);
bool pictureEmpty(const Picture& picture);
// The bytes the picture holds: its decoded pixels, its reduction and its file's copy.
uint64_t heldBytes(const Picture& picture);
// The picture's size in pixels as it is shown: upright and after the quarter turns. Zero for an
// empty picture.
NaturalSize naturalSize(const Picture& picture);
// Colour depth: what the platform's decoder reports for the file (our decoders give the same
// figure); 0 for an unlisted format or an empty picture.
int bitsPerPixel(const Picture& picture);
int bitsPerPixelForFormat(int32_t pixelFormat);
// Quarter turns clockwise: 1 = 90, 2 = 180, 3 = 270. Other values do nothing.
void rotatePicture(Picture& picture, int turn);
// The size (as shown) that decoding the picture again would give for drawing it at `drawn`, when
// that is more than its pixels now give; {0, 0} when nothing more is to be had (the platform's
// pictures are whole already, and a size asked for before is not asked again).
Size morePixelsWanted(const Picture& picture, Size drawn);
// Drawn at `drawn`, the picture is enlarged from fewer pixels than decoding it again would give
// (asked for or not): the paint draws such a picture quickly, without a filter, until they come.
bool pixelsLacking(const Picture& picture, Size drawn);
// Whether the picture can be decoded again at another scale: from the copy of its file it kept, or
// (a file read in parts, of which it keeps no copy) from the file itself while its stamp is the one
// it was decoded from.
bool decodableAgain(const Picture& picture);
// Whether two pictures were decoded from the same file's contents: the same copy, or the same path
// and stamp for pictures read in parts.
bool sameDecodedFile(const Picture& a, const Picture& b);
// Notes that `need` (as shown) was asked for, so morePixelsWanted does not ask for it again.
void markPixelsAsked(Picture& picture, Size need);
// The part of the picture to decode alone for the view noted last (noteInView), as shown at its
// natural size, with a margin around it; empty when none is wanted: the picture's pixels at the drawn
// size are within its budget, the part in view is held or was asked for, or that part at its natural
// scale would itself pass kKeptDecodeBytes (so little zoom that the pixels at hand serve).
Rect detailWanted(const Picture& picture);
void noteInView(Picture& picture, Rect inView);
void markDetailAsked(Picture& picture, Rect area);
// Takes the pixels of `fresh` (the picture's part at `area` decoded alone) as the picture's detail.
void adoptDetail(Picture& picture, Picture& fresh, Rect area);
// Takes the pixels of `fresh` (the same file decoded again at a larger scale) into `picture`, which
// keeps its view, turns and placement; what it held before is left in `fresh` to be freed.
void adoptPixels(Picture& picture, Picture& fresh);
// The whole picture scaled into (0, 0, w, h) / (x, y, w, h) of the surface. Drawn below its decoded
// size, it is reduced by our own Lanczos3 filter to exactly w x h (kept for the next drawing at that
// size) and copied 1:1; at that size it is copied; above it, and for a metafile, the platform
// scales it in high-quality bicubic.
void drawPicture(const Picture& picture, HDC surface, int w, int h);
void drawPictureAt(const Picture& picture, HDC surface, int x, int y, int w, int h);
// Part of the picture drawn at `shown`: (x, y, w, h) of the surface shows the w x h part whose top-left
// lies at (sx, sy) of the picture at that size, the same pixels as drawing it whole would give there,
// and black where the part reaches past the picture. Only that part is drawn or copied, so a picture
// far larger than the window costs what the window shows.
void drawPicturePart(const Picture& picture, HDC surface, int x, int y, int w, int h, int sx, int sy, Size shown);
// Makes what drawing the picture at `drawn` will use, now: the reduction or the turned pixels, kept
// with the picture; decoded pixels larger than kKeptDecodeBytes then go and the reduction stays.
// Called where the picture is decoded, so that the paint that shows it only copies. Nothing for an
// empty picture or size, or where the platform draws it itself.
void prepareDrawing(const Picture& picture, Size drawn);
// The whole picture scaled to w x h the same way, written as a 32-bit BMP at path (overwritten).
// Nothing for an empty picture.
void savePictureAsBitmap(const Picture& picture, const char* path, int w, int h);
