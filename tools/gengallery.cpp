// Writes the sample gallery: a few dozen pictures drawn here (gradients, shapes, checkerboards)
// in every format the viewer reads, in a few subfolders.
//   gengallery <folder>
#include <windows.h>
#include <gdiplus.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "support/files.h"
#include "support/images.h"

using namespace Gdiplus;
using test::ImageFormat;

namespace {

// Each BYTE cast keeps the low eight bits of the shift, so 0x1E3C72 gives 0x1E, 0x3C and 0x72;
// alpha is fixed at 255 and the top byte of `c` is ignored.
Color rgb(uint32_t c) { return Color(255, BYTE(c >> 16), BYTE(c >> 8), BYTE(c)); }

// A painted scene: sky gradient, a sun, hills, and a few shapes that differ with `seed`.
void paintScene(Graphics& g, int w, int h, int seed) {
    static const uint32_t skies[][2] = {{0x1E3C72, 0x2A5298}, {0xFF7E5F, 0xFEB47B}, {0x0F2027, 0x2C5364},
                                        {0x56AB2F, 0xA8E063}, {0x614385, 0x516395}, {0xF7971E, 0xFFD200}};
    // `seed` must not be negative, since it picks the row here and feeds the other remainders
    // below.
    const uint32_t* sky = skies[seed % 6];
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    LinearGradientBrush back(Point(0, 0), Point(0, h), rgb(sky[0]), rgb(sky[1]));
    g.FillRectangle(&back, 0, 0, w, h);
    SolidBrush sun(Color(230, 255, 240, 150));
    // The radius grows by 0 to 16 pixels with the seed and the centre moves from 2/8 to 6/8 of the
    // width: seed 11 at 1280 x 720 gives r = 124, centred at x = 480.
    int r = h / 6 + seed % 5 * 4;
    g.FillEllipse(&sun, w * (2 + seed % 5) / 8 - r, h / 5, 2 * r, 2 * r);
    // Layers go from back to front: the base line drops from 0.55 to 0.67 to 0.79 of the height,
    // so each hill covers the lower part of the one before.
    for (int layer = 0; layer < 3; ++layer) {
        SolidBrush hill(Color(255, BYTE(20 + layer * 30), BYTE(60 + layer * 40 + seed * 7 % 50), BYTE(40 + layer * 20)));
        Point points[34];
        // 32 points make the ridge; dividing by 31 puts the last one exactly at x = w, so no gap
        // is left at the right edge.
        for (int i = 0; i <= 31; ++i) {
            double x = w * i / 31.0;
            double y = h * (0.55 + 0.12 * layer) + std::sin(i * 0.4 + seed + layer * 1.7) * h * 0.06;
            points[i] = Point(int(x), int(y));
        }
        // The two bottom corners close the ridge into a filled area; 32 + 2 is the 34 passed to
        // FillPolygon.
        points[32] = Point(w, h);
        points[33] = Point(0, h);
        g.FillPolygon(&hill, points, 34);
    }
    for (int i = 0; i < 4 + seed % 4; ++i) {
        // The components may leave 0..255 and wrap in the cast: at i = 6 the green is 255 - 300 =
        // -45, stored as 211.
        SolidBrush shape(Color(160, BYTE(seed * 40 + i * 60), BYTE(255 - i * 50), BYTE(i * 70 + seed * 13)));
        int s = h / 12 + i * 5;
        // The remainders keep a shape inside the right edge and start it in the upper half. They
        // need w > s and h >= 2; at 320 x 240 the largest s is 20 + 6 * 5 = 50.
        int x = (seed * 97 + i * 131) % (w - s), y = (seed * 53 + i * 71) % (h / 2);
        if (i % 2) g.FillRectangle(&shape, x, y, s, s);
        else g.FillEllipse(&shape, x, y, s, s);
    }
}

void paintChecker(Graphics& g, int w, int h, int cell, uint32_t a, uint32_t b) {
    SolidBrush first(rgb(a)), second(rgb(b));
    // `cell` must be positive or the loops would not advance. Cells that overrun the right or
    // bottom edge are clipped by the bitmap.
    for (int y = 0; y < h; y += cell)
        for (int x = 0; x < w; x += cell) g.FillRectangle(((x / cell + y / cell) % 2) ? &second : &first, x, y, cell, cell);
}

void paintRings(Graphics& g, int w, int h, int seed) {
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    SolidBrush black(Color(255, 12, 12, 20));
    g.FillRectangle(&black, 0, 0, w, h);
    // The largest ellipse comes first, since each smaller one is painted over it. At i = 12 the
    // radii are 12/26 of the size, just under half, which leaves a black margin.
    for (int i = 12; i > 0; --i) {
        SolidBrush ring(Color(255, BYTE(i * 20 + seed * 30), BYTE(255 - i * 15), BYTE(i * 9 + 60)));
        int rx = w * i / 26, ry = h * i / 26;
        g.FillEllipse(&ring, w / 2 - rx, h / 2 - ry, 2 * rx, 2 * ry);
    }
}

// Tallies for the whole run, changed only in count(); main takes its exit code and its closing
// message from them.
int written = 0, failed = 0;

// Counts a picture written or not; every picture is wanted, so one that fails fails the run.
void count(bool ok, const std::string& path) {
    if (ok) {
        ++written;
        return;
    }
    ++failed;
    std::fprintf(stderr, "gengallery: could not write %s\n", path.c_str());
}

void save(Bitmap& bitmap, const std::string& path, ImageFormat format) {
    count(test::saveBitmap(bitmap, path, format, 90), path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: gengallery <folder>\n");
        return 2;
    }
    // GDI+ has to be running before the first Bitmap or Graphics is made.
    test::ensureGdiplus();
    std::string root = argv[1];
    if (!test::makeFolders(root)) {
        std::fprintf(stderr, "gengallery: could not make the folder %s\n", root.c_str());
        return 1;
    }
    // Written again from the start: until it ends well, the gallery is not whole.
    DeleteFileA(test::joinPath(root, ".complete").c_str());

    const struct {
        const char* folder;
        ImageFormat format;
    } raster[] = {{"landscapes", ImageFormat::Jpeg}, {"landscapes", ImageFormat::Png}, {"patterns", ImageFormat::Bmp},
                  {"patterns", ImageFormat::Gif},    {"scans", ImageFormat::Tiff}};
    const int sizes[][2] = {{1024, 768}, {800, 600}, {640, 960}, {1600, 900}, {320, 240}};
    // Runs on across the formats, 0 to 19, so the scenes and rings differ from one format to the
    // next while `i` restarts at 0.
    int seed = 0;
    for (const auto& kind : raster) {
        for (int i = 0; i < 4; ++i, ++seed) {
            // Both `seed` and `i` advance, so the index moves by two: the first format takes sizes
            // 0, 2, 4 and 1, and no format repeats a size.
            int w = sizes[(seed + i) % 5][0], h = sizes[(seed + i) % 5][1];
            Bitmap bitmap(w, h, PixelFormat24bppRGB);
            Graphics g(&bitmap);
            if (kind.format == ImageFormat::Bmp || kind.format == ImageFormat::Gif) {
                if (i % 2) paintRings(g, w, h, seed);
                else paintChecker(g, w, h, 16 << (i / 2), 0x202030 + 0x300000 * i, 0xE0E0C0);
            } else {
                paintScene(g, w, h, seed);
            }
            char name[64];
            std::snprintf(name, sizeof name, "%s %02d%s", test::nameOf(kind.format), i + 1,
                          test::extensionOf(kind.format));
            save(bitmap, test::joinPath(test::joinPath(root, kind.folder), name), kind.format);
        }
    }
    // A few in the root and one nested deeper.
    {
        // One bitmap serves all three pictures. Each painter first fills the whole area, so
        // nothing of the previous picture shows through, but each must be saved before the next is
        // painted.
        Bitmap bitmap(1280, 720, PixelFormat24bppRGB);
        Graphics g(&bitmap);
        paintScene(g, 1280, 720, 11);
        save(bitmap, test::joinPath(root, "welcome.jpg"), ImageFormat::Jpeg);
        paintRings(g, 1280, 720, 3);
        save(bitmap, test::joinPath(root, "rings.png"), ImageFormat::Png);
        paintScene(g, 1280, 720, 4);
        save(bitmap, test::joinPath(root, "landscapes\\dusk\\evening.jpg"), ImageFormat::Jpeg);
    }
    // Icons (written by hand) and metafiles (GDI).
    const uint32_t colours[] = {0xCC3333, 0x33CC66, 0x3366CC, 0xFFCC00};
    for (int i = 0; i < 4; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "icons\\icon %02d.ico", i + 1);
        std::string path = test::joinPath(root, name);
        // The largest size alternates: 256 for even `i`, 128 for odd. The colours rotate through
        // the table, so i = 3 takes entries 3, 0 and 1.
        count(test::writeIco(path, {16, 32, 48, 256 >> (i % 2)},
                             test::Pattern::quadrants(colours[i], colours[(i + 1) % 4], colours[(i + 2) % 4], 0xFFFFFF)),
              path);
        std::snprintf(name, sizeof name, "drawings\\drawing %02d.emf", i + 1);
        path = test::joinPath(root, name);
        test::Pattern pattern = i % 2 ? test::Pattern::checker(colours[i], 0xFFFFFF, 40)
                                      : test::Pattern::quadrants(colours[i], 0xFFFFFF, 0x222222, colours[(i + 3) % 4]);
        count(test::writeEmf(path, 800, 600, pattern), path);
    }
    const std::string blink = test::joinPath(root, "patterns\\blink.gif");
    // Three frames in one file, counted as a single picture.
    count(test::writeMultiFrame(blink, ImageFormat::Gif, 200, 200, {0xFF0000, 0x00FF00, 0x0000FF}), blink);

    // Checked only after every picture was tried, so one run reports all failures. Returning here
    // leaves the mark missing.
    if (failed > 0) {
        std::fprintf(stderr, "gengallery: %d of %d pictures could not be written in %s\n", failed, written + failed,
                     root.c_str());
        return 1;
    }
    // The mark that the gallery is whole: the build writes the gallery again while it is missing.
    if (!test::writeText(test::joinPath(root, ".complete"), std::to_string(written) + " images\n")) {
        std::fprintf(stderr, "gengallery: could not write %s\\.complete\n", root.c_str());
        return 1;
    }
    std::printf("gengallery: %d images in %s\n", written, root.c_str());
    return 0;
}
