/*
 * Turns colour patterns into picture files on disk and decodes picture files back to 32-bit
 * pixels, so that a test can compare what went in with what came out. Single bitmaps and
 * multi-page TIFFs go through the GDI+ encoders; GIF, ICO, tagged TIFF and the zero-dimension
 * files are put together byte by byte; metafiles are recorded with GDI. GDI+ must be running
 * before its objects are made, so the public entry points that create them start it first. Colours
 * travel as 0xRRGGBB and gain an opaque alpha only where a format stores one. Failure comes back
 * as false, or as a decoded result without ok set.
 */
#include "support/images.h"

#include <gdiplus.h>

#include <cctype>
#include <cstring>
#include <memory>

#include "core/holders.h"
#include "support/files.h"
#include "support/image_bytes.h"

namespace test {
namespace {

// Converts from the ANSI code page in two calls, the first asking only for the length. Passing -1
// as the input length makes the count include the terminator: "a.png" gives 6, and the last
// element is dropped to leave 5. A failed conversion gives an empty string.
std::wstring widen(const std::string& s) {
    if (s.empty()) return std::wstring();
    int n = MultiByteToWideChar(CP_ACP, 0, s.c_str(), -1, nullptr, 0);
    std::wstring w(n > 0 ? size_t(n) : 0, L'\0');
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, s.c_str(), -1, &w[0], n);
    if (!w.empty()) w.pop_back();  // the terminator
    return w;
}

// ICO and EMF yield null, which makes encoderFor fail for them; writeImage sends those two to
// their own writers before an encoder is looked for.
const wchar_t* mimeOf(ImageFormat format) {
    switch (format) {
    case ImageFormat::Bmp: return L"image/bmp";
    case ImageFormat::Png: return L"image/png";
    case ImageFormat::Jpeg: return L"image/jpeg";
    case ImageFormat::Gif: return L"image/gif";
    case ImageFormat::Tiff: return L"image/tiff";
    default: return nullptr;
    }
}

// Looks through the installed GDI+ encoders for one with the format's MIME type. clsid is written
// only when the result is true.
bool encoderFor(ImageFormat format, CLSID& clsid) {
    const wchar_t* mime = mimeOf(format);
    if (!mime) return false;
    UINT count = 0, bytes = 0;
    if (Gdiplus::GetImageEncodersSize(&count, &bytes) != Gdiplus::Ok || bytes == 0) return false;
    // Sized by the byte count GDI+ reports, not by count times the struct size, because the
    // strings the entries point to lie in the same block. The buffer must outlive every use of
    // codecs.
    std::vector<uint8_t> buffer(bytes);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (Gdiplus::GetImageEncoders(count, bytes, codecs) != Gdiplus::Ok) return false;
    for (UINT i = 0; i < count; ++i) {
        if (codecs[i].MimeType && wcscmp(codecs[i].MimeType, mime) == 0) {
            clsid = codecs[i].Clsid;
            return true;
        }
    }
    return false;
}

uint8_t channel(uint32_t rgb, int shift) { return uint8_t((rgb >> shift) & 0xFF); }

// Integer interpolation per channel, exact at both ends: step 0 gives from, step equal to steps
// gives to. Black to white at step 1 of 3 gives 255 / 3 = 85, so 0x555555. The channels are held
// as int because b - a is negative when a channel falls.
uint32_t mix(uint32_t from, uint32_t to, int step, int steps) {
    if (steps <= 0) return from;
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        int a = channel(from, shift), b = channel(to, shift);
        out |= uint32_t(a + (b - a) * step / steps) << shift;
    }
    return out;
}

// A 32-bpp bitmap holding the pattern (alpha opaque).
std::unique_ptr<Gdiplus::Bitmap> patternBitmap(int w, int h, const Pattern& pattern, Gdiplus::PixelFormat format) {
    auto bitmap = std::make_unique<Gdiplus::Bitmap>(w, h, format);
    if (bitmap->GetLastStatus() != Gdiplus::Ok) return nullptr;
    Gdiplus::Rect rect(0, 0, w, h);
    Gdiplus::BitmapData data;
    // The lock presents 32-bit ARGB whatever format the bitmap stores, so one loop serves the
    // 24-bit bitmaps the callers ask for; GDI+ converts the pixels when they are unlocked.
    if (bitmap->LockBits(&rect, Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &data) != Gdiplus::Ok)
        return nullptr;
    for (int y = 0; y < h; ++y) {
        // Stride counts bytes and may be negative, so the row address is worked out on a byte
        // pointer with a signed offset before the cast to pixels.
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(data.Scan0) + ptrdiff_t(y) * data.Stride);
        for (int x = 0; x < w; ++x) row[x] = 0xFF000000u | pattern.colourAt(x, y, w, h);
    }
    // Without the unlock the written pixels need not reach the bitmap, and later calls on it would
    // find it still locked.
    bitmap->UnlockBits(&data);
    return bitmap;
}

// Low byte first, as GIF, ICO and BMP store their fields: 0x1234 becomes 34 12. Higher bits are
// dropped.
void put16(std::vector<uint8_t>& out, unsigned v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
// High byte first, the order PNG uses for lengths, dimensions and checksums.
void put32be(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

uint32_t crc32(const uint8_t* p, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        // 0u - (c & 1) is all ones when the bit about to be shifted out is set and zero otherwise,
        // so the polynomial is mixed in only for a set bit, without a branch.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return c ^ 0xFFFFFFFFu;
}

void pngChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& body) {
    put32be(out, uint32_t(body.size()));
    // The checksum covers type and body but not the length, so those two are joined first and the
    // length goes out separately. An empty IEND is thus 12 bytes: four each of length, type and
    // checksum. type must have at least four characters.
    std::vector<uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    out.insert(out.end(), typed.begin(), typed.end());
    put32be(out, crc32(typed.data(), typed.size()));
}

void gifSolidData(std::vector<uint8_t>& out, uint8_t index, size_t count) {
    bytes::gifImageData(out, std::vector<uint8_t>(count, index));
}

// Wine's GIF encoder writes files its own decoder refuses, so GIFs are written here: exact
// colours when there are at most 256, else each pixel goes to the nearest of 6 x 6 x 6 levels.
bool writeGifPixels(const std::string& path, int w, int h, const std::vector<uint32_t>& rgb) {
    // GIF stores width and height in 16-bit fields, hence the upper limit. The caller supplies w *
    // h pixels in rgb, rows from the top.
    if (w <= 0 || h <= 0 || w > 65535 || h > 65535) return false;
    std::vector<uint32_t> palette;
    std::vector<uint8_t> indexes(rgb.size());
    bool exact = true;
    // Builds the palette in order of first appearance: colours A, B, A give indexes 0, 1, 0. The
    // 257th distinct colour ends the search and switches to the fixed palette.
    for (size_t i = 0; i < rgb.size() && exact; ++i) {
        // saveBitmap hands over pixels with alpha in the top byte; masking it keeps one colour
        // from taking several palette entries.
        uint32_t c = rgb[i] & 0xFFFFFF;
        size_t k = 0;
        while (k < palette.size() && palette[k] != c) ++k;
        if (k == palette.size()) {
            if (palette.size() == 256) { exact = false; break; }
            palette.push_back(c);
        }
        indexes[i] = uint8_t(k);
    }
    if (!exact) {
        // Starts again from nothing: the fixed palette replaces the colours gathered so far, and
        // the loop below overwrites every index. Six levels 51 apart run from 0 to 255, giving 216
        // entries.
        palette.clear();
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b) palette.push_back(uint32_t(r * 51) << 16 | uint32_t(g * 51) << 8 | uint32_t(b * 51));
        for (size_t i = 0; i < rgb.size(); ++i) {
            // Adding 25 before dividing by 51 rounds to the nearest level: 76 becomes level 1 (51)
            // and 77 becomes level 2 (102). The index formula below must match the nesting of the
            // palette loops, red outermost; white lands on 5 * 36 + 5 * 6 + 5 = 215.
            int r = (channel(rgb[i], 16) + 25) / 51, g = (channel(rgb[i], 8) + 25) / 51, b = (channel(rgb[i], 0) + 25) / 51;
            indexes[i] = uint8_t(r * 36 + g * 6 + b);
        }
    }
    std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
    put16(out, unsigned(w));
    put16(out, unsigned(h));
    // Announces a global colour table of 256 entries, so the loop below has to write exactly 256
    // triples and pads a shorter palette with black. The two zeros after it are the background
    // index and the aspect ratio.
    out.push_back(0xF7);
    out.push_back(0);
    out.push_back(0);
    for (int i = 0; i < 256; ++i) {
        uint32_t c = i < int(palette.size()) ? palette[size_t(i)] : 0;
        out.push_back(channel(c, 16));
        out.push_back(channel(c, 8));
        out.push_back(channel(c, 0));
    }
    // Image descriptor: one frame at (0, 0) covering the whole screen, not interlaced and without
    // a palette of its own.
    out.push_back(0x2C);
    put16(out, 0);
    put16(out, 0);
    put16(out, unsigned(w));
    put16(out, unsigned(h));
    out.push_back(0);
    bytes::gifImageData(out, indexes);
    out.push_back(0x3B);
    return writeFile(path, out);
}

// Writes one solid full-size frame per colour. Frame f uses palette entry f, which is why at most
// 256 colours are taken; repeated colours simply keep separate entries.
bool writeGifFrames(const std::string& path, int w, int h, const std::vector<uint32_t>& colours) {
    if (colours.empty() || colours.size() > 256 || w <= 0 || h <= 0 || w > 65535 || h > 65535) return false;
    std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
    put16(out, unsigned(w));
    put16(out, unsigned(h));
    out.push_back(0xF7);  // global colour table of 256 entries
    out.push_back(0);
    out.push_back(0);
    for (int i = 0; i < 256; ++i) {
        uint32_t c = i < int(colours.size()) ? colours[size_t(i)] : 0;
        out.push_back(channel(c, 16));
        out.push_back(channel(c, 8));
        out.push_back(channel(c, 0));
    }
    // Loop forever.
    const uint8_t loop[] = {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0};
    out.insert(out.end(), loop, loop + sizeof loop);
    for (size_t f = 0; f < colours.size(); ++f) {
        const uint8_t control[] = {0x21, 0xF9, 4, 0, 10, 0, 0, 0};  // 0.1 s per frame
        out.insert(out.end(), control, control + sizeof control);
        out.push_back(0x2C);
        put16(out, 0);
        put16(out, 0);
        put16(out, unsigned(w));
        put16(out, unsigned(h));
        out.push_back(0);
        gifSolidData(out, uint8_t(f), size_t(w) * size_t(h));
    }
    out.push_back(0x3B);
    return writeFile(path, out);
}

}  // namespace

const char* extensionOf(ImageFormat format) {
    switch (format) {
    case ImageFormat::Bmp: return ".bmp";
    case ImageFormat::Png: return ".png";
    case ImageFormat::Jpeg: return ".jpg";
    case ImageFormat::Gif: return ".gif";
    case ImageFormat::Tiff: return ".tif";
    case ImageFormat::Ico: return ".ico";
    case ImageFormat::Emf: return ".emf";
    }
    return "";
}

const char* nameOf(ImageFormat format) {
    switch (format) {
    case ImageFormat::Bmp: return "BMP";
    case ImageFormat::Png: return "PNG";
    case ImageFormat::Jpeg: return "JPEG";
    case ImageFormat::Gif: return "GIF";
    case ImageFormat::Tiff: return "TIFF";
    case ImageFormat::Ico: return "ICO";
    case ImageFormat::Emf: return "EMF";
    }
    return "";
}

// The colour depends only on position and size, so a test can call this again to learn what a
// decoded pixel should be. Coordinates are expected within 0..w-1 and 0..h-1.
uint32_t Pattern::colourAt(int x, int y, int w, int h) const {
    switch (kind) {
    case PatternKind::Solid: return a;
    case PatternKind::Checker: {
        // A cell of zero or less counts as 1, which also avoids a division by zero. With cells of
        // 8, pixel (8, 0) gives 1 + 0, odd, so b; pixel (8, 8) gives 2, even, so a.
        int size = cell > 0 ? cell : 1;
        return ((x / size + y / size) % 2 == 0) ? a : b;
    }
    case PatternKind::Columns: return (x / (cell > 0 ? cell : 1)) % 2 == 0 ? a : b;
    case PatternKind::Rows: return (y / (cell > 0 ? cell : 1)) % 2 == 0 ? a : b;
    case PatternKind::Quadrants: {
        // With an odd size the middle column and row belong to the right and bottom parts: for w =
        // 5 the right half starts at x = 2.
        bool right = x >= w / 2, bottom = y >= h / 2;
        return bottom ? (right ? d : c) : (right ? b : a);
    }
    // Dividing by w - 1 makes the last column exactly b. A single column would divide by zero, so
    // it uses 1 and comes out as a.
    case PatternKind::HorizontalGradient: return mix(a, b, x, w > 1 ? w - 1 : 1);
    case PatternKind::VerticalGradient: return mix(a, b, y, h > 1 ? h - 1 : 1);
    }
    return a;
}

void ensureGdiplus() {
    // The initializer of a local static runs once, even with several threads calling, so later
    // calls cost nothing and GDI+ stays started from then on.
    static ULONG_PTR token = [] {
        ULONG_PTR t = 0;
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&t, &input, nullptr);
        return t;
    }();
    (void)token;
}

// GIF takes the hand-written path with the pixels read out of the bitmap; other formats need a
// GDI+ encoder, and those without one, such as ICO and EMF, return false. jpegQuality matters for
// JPEG alone.
bool saveBitmap(Gdiplus::Bitmap& bitmap, const std::string& path, ImageFormat format, int jpegQuality) {
    ensureGdiplus();
    if (format == ImageFormat::Gif) {
        int w = int(bitmap.GetWidth()), h = int(bitmap.GetHeight());
        Gdiplus::Rect rect(0, 0, w, h);
        Gdiplus::BitmapData data;
        if (bitmap.LockBits(&rect, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) != Gdiplus::Ok) return false;
        // The pixels are gathered without gaps, row by row, because the locked rows are Stride
        // bytes apart, which need not equal w * 4.
        std::vector<uint32_t> rgb(size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y)
            std::memcpy(&rgb[size_t(y) * w], static_cast<uint8_t*>(data.Scan0) + ptrdiff_t(y) * data.Stride, size_t(w) * 4);
        bitmap.UnlockBits(&data);
        return writeGifPixels(path, w, h, rgb);
    }
    CLSID clsid;
    if (!encoderFor(format, clsid)) return false;
    // The GDI+ save does not create missing folders.
    makeParentFolders(path);
    std::wstring wide = widen(path);
    if (format == ImageFormat::Jpeg) {
        Gdiplus::EncoderParameters params;
        // The parameter block keeps only a pointer to this value, so it has to live until Save
        // returns, and it must be a ULONG to match the declared type Long.
        ULONG quality = ULONG(jpegQuality);
        params.Count = 1;
        params.Parameter[0].Guid = Gdiplus::EncoderQuality;
        params.Parameter[0].Type = Gdiplus::EncoderParameterValueTypeLong;
        params.Parameter[0].NumberOfValues = 1;
        params.Parameter[0].Value = &quality;
        return bitmap.Save(wide.c_str(), &clsid, &params) == Gdiplus::Ok;
    }
    return bitmap.Save(wide.c_str(), &clsid, nullptr) == Gdiplus::Ok;
}

bool writeImage(const std::string& path, ImageFormat format, int w, int h, const Pattern& pattern) {
    if (w <= 0 || h <= 0) return false;
    ensureGdiplus();
    switch (format) {
    // An icon is square here: w is its side, and h only has to be positive.
    case ImageFormat::Ico: return writeIco(path, {w}, pattern);
    case ImageFormat::Emf: return writeEmf(path, w, h, pattern);
    default: break;
    }
    // Twenty-four bits, so the encoders get no alpha channel. JPEG is lossy even at quality 95, so
    // its decoded colours need a tolerance when compared.
    auto bitmap = patternBitmap(w, h, pattern, PixelFormat24bppRGB);
    return bitmap && saveBitmap(*bitmap, path, format, 95);
}

// Stores the pixels just as the pattern gives them and only adds the orientation tag; nothing is
// rotated to match. Orientation 0 means no tag, and bigEndian sets the byte order of the TIFF or
// Exif data. Formats other than TIFF and JPEG return false.
bool writeTaggedPhoto(const std::string& path, ImageFormat format, int w, int h, const Pattern& pattern,
                      int orientation, bool bigEndian) {
    if (w <= 0 || h <= 0) return false;
    if (format == ImageFormat::Tiff) {
        std::vector<uint32_t> rgb(size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) rgb[size_t(y) * w + x] = pattern.colourAt(x, y, w, h);
        return writeFile(path, bytes::tiffPixels(uint32_t(w), uint32_t(h), rgb, uint16_t(orientation), bigEndian));
    }
    if (format != ImageFormat::Jpeg || !writeImage(path, format, w, h, pattern)) return false;
    if (orientation == 0) return true;
    // The encoder has already written the plain JPEG, so it is read back, given the Exif segment
    // and written over the same path.
    const std::vector<uint8_t> plain = readFile(path);
    const bytes::Bytes segment = bytes::exifSegment(bytes::exifBlock(uint16_t(orientation), bigEndian));
    return writeFile(path, bytes::withSegmentAfterApp0(plain, segment));
}

// Picks the format from the extension, ignoring case, then calls the overload above. A path
// without a dot or with an unknown extension returns false and writes nothing.
bool writeImage(const std::string& path, int w, int h, const Pattern& pattern) {
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos) return false;
    std::string ext = path.substr(dot + 1);
    // tolower is undefined for negative values, which a plain char can hold for letters outside
    // ASCII, hence the cast.
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    struct Known {
        const char* ext;
        ImageFormat format;
    };
    static const Known known[] = {{"bmp", ImageFormat::Bmp},  {"dib", ImageFormat::Bmp},  {"png", ImageFormat::Png},
                                  {"jpg", ImageFormat::Jpeg}, {"jpeg", ImageFormat::Jpeg}, {"jpe", ImageFormat::Jpeg},
                                  {"gif", ImageFormat::Gif},  {"tif", ImageFormat::Tiff}, {"tiff", ImageFormat::Tiff},
                                  {"ico", ImageFormat::Ico},  {"emf", ImageFormat::Emf}};
    for (const Known& k : known)
        if (ext == k.ext) return writeImage(path, k.format, w, h, pattern);
    return false;
}

// The directory at the front needs each image's length and offset, so the images are built first
// and appended last. The file is written only once all sizes have passed the check.
bool writeIco(const std::string& path, const std::vector<int>& sizes, const Pattern& pattern) {
    if (sizes.empty()) return false;
    std::vector<uint8_t> out;
    put16(out, 0);
    put16(out, 1);  // icon
    put16(out, unsigned(sizes.size()));
    std::vector<std::vector<uint8_t>> images;
    for (int s : sizes) {
        if (s <= 0 || s > 256) return false;
        std::vector<uint8_t> image;
        // A 40-byte bitmap header: three 32-bit fields, two 16-bit ones and six zero words, 12 + 4
        // + 24. The height counts the colour rows and the mask rows together, so a side of 32 is
        // stored as 64.
        put32(image, 40);
        put32(image, uint32_t(s));
        put32(image, uint32_t(s * 2));  // colour and mask
        put16(image, 1);
        put16(image, 32);
        for (int i = 0; i < 6; ++i) put32(image, 0);
        for (int y = s - 1; y >= 0; --y)  // bottom-up
            for (int x = 0; x < s; ++x) {
                uint32_t c = pattern.colourAt(x, y, s, s);
                image.push_back(channel(c, 0));
                image.push_back(channel(c, 8));
                image.push_back(channel(c, 16));
                image.push_back(0xFF);
            }
        // Mask rows hold one bit per pixel and are padded to 32 bits: a side of 16 takes 4 bytes a
        // row, a side of 48 takes 8.
        size_t maskRow = size_t((s + 31) / 32) * 4;
        image.insert(image.end(), maskRow * size_t(s), 0);  // all opaque
        images.push_back(std::move(image));
    }
    // The first image follows the 6-byte header and the 16-byte entries, so with two sizes it
    // starts at 38. Each entry then moves the offset on by its image's length, which holds only
    // while the images are appended in the same order.
    uint32_t offset = uint32_t(6 + 16 * sizes.size());
    for (size_t i = 0; i < sizes.size(); ++i) {
        // The field is one byte, and 0 stands for 256.
        out.push_back(uint8_t(sizes[i] == 256 ? 0 : sizes[i]));
        out.push_back(uint8_t(sizes[i] == 256 ? 0 : sizes[i]));
        out.push_back(0);
        out.push_back(0);
        put16(out, 1);
        put16(out, 32);
        put32(out, uint32_t(images[i].size()));
        put32(out, offset);
        offset += uint32_t(images[i].size());
    }
    for (const auto& image : images) out.insert(out.end(), image.begin(), image.end());
    return writeFile(path, out);
}

// Records the pattern as filled rectangles. Quadrants and checkers are drawn as such; any other
// kind becomes one rectangle of colour a.
bool writeEmf(const std::string& path, int w, int h, const Pattern& pattern) {
    if (w <= 0 || h <= 0) return false;
    makeParentFolders(path);
    HDC dc = nullptr;
    {
        ScopedWindowDC screen(nullptr);
        // Millimetres times 100 over pixels turns pixels into the frame's unit. On a screen 1920
        // pixels and 508 mm wide, 96 pixels give 96 * 50800 / 1920 = 2540, that is 25.4 mm.
        int mmW = GetDeviceCaps(screen.get(), HORZSIZE), mmH = GetDeviceCaps(screen.get(), VERTSIZE);
        int pxW = GetDeviceCaps(screen.get(), HORZRES), pxH = GetDeviceCaps(screen.get(), VERTRES);
        // The frame is in 0.01 mm, inclusive.
        RECT frame = {0, 0, MulDiv(w, mmW * 100, pxW), MulDiv(h, mmH * 100, pxH)};
        // Removes an earlier file so that a leftover does not satisfy the fileExists test at the
        // end.
        DeleteFileA(path.c_str());
        // The description is two strings, each ended by a null, with one more null to close the
        // pair; the literal's own terminator supplies that last one.
        dc = CreateEnhMetaFileA(screen.get(), path.c_str(), &frame, "Vimora test\0fixture\0");
    }
    if (!dc) return false;
    auto fill = [dc](int l, int t, int r, int b, uint32_t rgb) {
        ScopedGdiObj<HBRUSH> brush(CreateSolidBrush(RGB(channel(rgb, 16), channel(rgb, 8), channel(rgb, 0))));
        RECT box = {l, t, r, b};
        // FillRect leaves out the right and bottom edges, so neighbouring boxes can share a
        // coordinate without overlapping.
        FillRect(dc, &box, brush.get());
    };
    if (pattern.kind == PatternKind::Quadrants) {
        fill(0, 0, w / 2, h / 2, pattern.a);
        fill(w / 2, 0, w, h / 2, pattern.b);
        fill(0, h / 2, w / 2, h, pattern.c);
        fill(w / 2, h / 2, w, h, pattern.d);
    } else if (pattern.kind == PatternKind::Checker) {
        int size = pattern.cell > 0 ? pattern.cell : 1;
        for (int y = 0; y < h; y += size)
            for (int x = 0; x < w; x += size) fill(x, y, x + size, y + size, pattern.colourAt(x, y, w, h));
    } else {
        fill(0, 0, w, h, pattern.a);
    }
    // Closing ends the recording and makes dc unusable. Deleting the returned handle frees only
    // the handle; the file on disk stays.
    HENHMETAFILE emf = CloseEnhMetaFile(dc);
    if (!emf) return false;
    DeleteEnhMetaFile(emf);
    return fileExists(path);
}

// One solid frame per colour: GIF frames through the hand-written path, TIFF pages through GDI+.
// Other formats return false.
bool writeMultiFrame(const std::string& path, ImageFormat format, int w, int h, const std::vector<uint32_t>& colours) {
    if (format == ImageFormat::Gif) return writeGifFrames(path, w, h, colours);
    if (format != ImageFormat::Tiff || colours.empty()) return false;
    ensureGdiplus();
    CLSID clsid;
    if (!encoderFor(format, clsid)) return false;
    makeParentFolders(path);
    // Every page is made before saving starts. The first bitmap stands for the open file during
    // all the SaveAdd calls, so it has to live until the flush.
    std::vector<std::unique_ptr<Gdiplus::Bitmap>> frames;
    for (uint32_t c : colours) {
        frames.push_back(patternBitmap(w, h, Pattern::solid(c), PixelFormat24bppRGB));
        if (!frames.back()) return false;
    }
    Gdiplus::EncoderParameters params;
    ULONG flag = Gdiplus::EncoderValueMultiFrame;
    params.Count = 1;
    params.Parameter[0].Guid = Gdiplus::EncoderSaveFlag;
    params.Parameter[0].Type = Gdiplus::EncoderParameterValueTypeLong;
    params.Parameter[0].NumberOfValues = 1;
    // The block holds the address of flag, so assigning flag later changes what the next call
    // sees. The order is fixed: MultiFrame opens the file, FrameDimensionPage adds each further
    // page, Flush closes it.
    params.Parameter[0].Value = &flag;
    std::wstring wide = widen(path);
    if (frames[0]->Save(wide.c_str(), &clsid, &params) != Gdiplus::Ok) return false;
    for (size_t i = 1; i < frames.size(); ++i) {
        flag = Gdiplus::EncoderValueFrameDimensionPage;
        if (frames[0]->SaveAdd(frames[i].get(), &params) != Gdiplus::Ok) return false;
    }
    flag = Gdiplus::EncoderValueFlush;
    return frames[0]->SaveAdd(&params) == Gdiplus::Ok;
}

bool writeTruncatedCopy(const std::string& source, const std::string& target, double fraction) {
    std::vector<uint8_t> bytes = readFile(source);
    if (bytes.empty()) return false;
    // At least one byte is cut off: of 1000 bytes, 0.5 keeps 500 and 1.0 keeps 999. An empty or
    // unreadable source returns false.
    size_t keep = size_t(double(bytes.size()) * fraction);
    if (keep >= bytes.size()) keep = bytes.size() - 1;
    bytes.resize(keep);
    return writeFile(target, bytes);
}

bool writeZeroSize(const std::string& path) { return writeFile(path, nullptr, 0); }

// Repeatable noise from a xorshift generator: the same size and seed give the same bytes.
bool writeRandomBytes(const std::string& path, size_t size, uint32_t seed) {
    std::vector<uint8_t> bytes(size);
    // A state of zero would stay zero through every shift and xor, so seed 0 is replaced by 1 and
    // gives the same file as seed 1.
    uint32_t state = seed ? seed : 1;
    for (uint8_t& b : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        b = uint8_t(state >> 24);
    }
    // Never a valid signature by chance.
    if (size > 0) bytes[0] = 0x00;
    return writeFile(path, bytes);
}

// Writes well-formed headers claiming 0 x 0 pixels, for BMP and PNG only; other formats return
// false.
bool writeZeroDimensionImage(const std::string& path, ImageFormat format) {
    std::vector<uint8_t> out;
    if (format == ImageFormat::Bmp) {
        out = {'B', 'M'};
        // The file is 14 + 40 = 54 bytes of headers, so the total size and the offset of the pixel
        // data are both 54 and no pixels follow.
        put32(out, 54);
        put32(out, 0);
        put32(out, 54);
        put32(out, 40);
        put32(out, 0);  // width
        put32(out, 0);  // height
        put16(out, 1);
        put16(out, 24);
        for (int i = 0; i < 6; ++i) put32(out, 0);
        return writeFile(path, out);
    }
    if (format == ImageFormat::Png) {
        out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
        std::vector<uint8_t> header;
        put32be(header, 0);
        put32be(header, 0);
        // Eight bits per channel, RGB, then the standard compression and filter methods and no
        // interlacing.
        header.insert(header.end(), {8, 2, 0, 0, 0});
        pngChunk(out, "IHDR", header);
        pngChunk(out, "IEND", {});
        return writeFile(path, out);
    }
    return false;
}

// Tries the file as a bitmap first and takes its own pixels; whatever is not one is drawn onto a
// canvas. Callers must look at ok, since frames may already be filled in when a later step fails.
DecodedImage decodeImage(const std::string& path) {
    ensureGdiplus();
    DecodedImage result;
    std::wstring wide = widen(path);
    {
        // Bitmaps: the decoded pixels themselves.
        std::unique_ptr<Gdiplus::Bitmap> bitmap(Gdiplus::Bitmap::FromFile(wide.c_str()));
        if (bitmap && bitmap->GetLastStatus() == Gdiplus::Ok && bitmap->GetType() == Gdiplus::ImageTypeBitmap) {
            int w = int(bitmap->GetWidth()), h = int(bitmap->GetHeight());
            if (w <= 0 || h <= 0) return result;
            UINT dimensions = bitmap->GetFrameDimensionsCount();
            if (dimensions > 0) {
                std::vector<GUID> ids(dimensions);
                bitmap->GetFrameDimensionsList(ids.data(), dimensions);
                // Counts frames along the first dimension listed, which is pages for a TIFF and
                // time for an animated GIF. No other frame is selected, so the pixels read below
                // are those of the first.
                result.frames = bitmap->GetFrameCount(&ids[0]);
            }
            if (result.frames == 0) result.frames = 1;
            Gdiplus::Rect rect(0, 0, w, h);
            Gdiplus::BitmapData data;
            if (bitmap->LockBits(&rect, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) != Gdiplus::Ok)
                return result;
            result.argb.resize(size_t(w) * size_t(h));
            for (int y = 0; y < h; ++y)
                std::memcpy(&result.argb[size_t(y) * w], static_cast<uint8_t*>(data.Scan0) + ptrdiff_t(y) * data.Stride,
                            size_t(w) * 4);
            bitmap->UnlockBits(&data);
            result.width = w;
            result.height = h;
            result.ok = true;
            return result;
        }
    }
    // Metafiles: drawn at their size.
    std::unique_ptr<Gdiplus::Image> image(Gdiplus::Image::FromFile(wide.c_str()));
    if (!image || image->GetLastStatus() != Gdiplus::Ok) return result;
    int w = int(image->GetWidth()), h = int(image->GetHeight());
    if (w <= 0 || h <= 0) return result;
    UINT dimensions = image->GetFrameDimensionsCount();
    if (dimensions > 0) {
        std::vector<GUID> ids(dimensions);
        image->GetFrameDimensionsList(ids.data(), dimensions);
        result.frames = image->GetFrameCount(&ids[0]);
    }
    if (result.frames == 0) result.frames = 1;
    // Draw whatever it is (bitmap or metafile) into a 32-bpp bitmap of its size.
    Gdiplus::Bitmap canvas(w, h, PixelFormat32bppARGB);
    {
        // The inner scope ends the Graphics before the canvas is locked, so its drawing is
        // finished when the pixels are read.
        Gdiplus::Graphics g(&canvas);
        // Nearest neighbour together with the half-pixel offset keeps edges sharp; smoothing would
        // mix neighbouring colours and upset comparisons.
        g.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
        g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
        // Giving the width and height draws at that pixel size; without them GDI+ would scale by
        // the image's resolution.
        if (g.DrawImage(image.get(), 0, 0, w, h) != Gdiplus::Ok) return result;
    }
    Gdiplus::Rect rect(0, 0, w, h);
    Gdiplus::BitmapData data;
    if (canvas.LockBits(&rect, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) != Gdiplus::Ok) return result;
    result.argb.resize(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        std::memcpy(&result.argb[size_t(y) * w], static_cast<uint8_t*>(data.Scan0) + ptrdiff_t(y) * data.Stride,
                    size_t(w) * 4);
    canvas.UnlockBits(&data);
    result.width = w;
    result.height = h;
    result.ok = true;
    return result;
}

// Compares red, green and blue separately, with the tolerance included: 0x646464 and 0x646469
// match at 5 but not at 4. The top byte is ignored, so a decoded pixel with alpha can be held
// against a plain 0xRRGGBB colour.
bool sameColour(uint32_t rgb1, uint32_t rgb2, int tolerance) {
    for (int shift = 0; shift <= 16; shift += 8) {
        int d = int(channel(rgb1, shift)) - int(channel(rgb2, shift));
        if (d < -tolerance || d > tolerance) return false;
    }
    return true;
}

}  // namespace test
