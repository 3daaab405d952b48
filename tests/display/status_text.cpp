// The status bar and caption texts, built without a window.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "display/status_text.h"

namespace {

// Returns a std::string so that EXPECT_EQ compares characters rather than pointers. The longest
// row, "\t4194304.00 KB", takes 15 bytes with its terminator, well within the 32.
std::string fileSize(bool known, uint32_t bytes) {
    char t[32];
    fileSizeText(t, sizeof t, known, bytes);
    return t;
}

TEST(StatusTexts, FileSizeInKilobytesWithTwoDecimals) {
    struct Row { bool known; uint32_t bytes; const char* text; };
    // Sizes are divided by 1024 and rounded to two decimals: 1000 / 1024 = 0.977 gives 0.98, and
    // the largest uint32_t, a hair under 4194304 KB, rounds up to it. An unknown size shows "!" in
    // place of the number.
    const Row rows[] = {
        {true, 1536, "\t1.50 KB"},
        {true, 0, "\t0.00 KB"},
        {true, 2048, "\t2.00 KB"},
        {true, 1000, "\t0.98 KB"},
        {true, 4294967295u, "\t4194304.00 KB"},
        {false, 0, "\t! KB"},
    };
    for (const Row& r : rows) EXPECT_EQ(r.text, fileSize(r.known, r.bytes)) << r.bytes;
}

TEST(StatusTexts, DimensionsZoomAndPosition) {
    char t[64];
    dimensionsText(t, sizeof t, 1024, 768, 24);
    EXPECT_STREQ("\t1024x768x24", t);
    dimensionsText(t, sizeof t, 16, 16, 0);
    EXPECT_STREQ("\t16x16x0", t);

    struct ZoomRow { bool collage; int32_t size; uint32_t natural; uint32_t zoomNow; const char* text; };
    // With collage set, the percentage is size * 100 / natural, cut to a whole number: 250 * 100 /
    // 3 = 8333. The product 2000000000 * 100 needs more than 32 bits, and a natural width of 0
    // must give 0% rather than divide. Without collage, zoomNow is shown as it is and the two
    // sizes play no part.
    const ZoomRow zooms[] = {
        {true, 250, 1000, 64, "\t25%"},        // the tile box against the image width
        {true, 250, 3, 64, "\t8333%"},
        {true, 2000000000, 1, 0, "\t200000000000%"},  // no wrap in the multiplication
        {true, 250, 0, 64, "\t0%"},
        {false, 250, 1000, 64, "\t64%"},
        {false, 250, 1000, 0, "\t0%"},
    };
    for (const ZoomRow& z : zooms) {
        zoomText(t, sizeof t, z.collage, z.size, z.natural, z.zoomNow);
        EXPECT_STREQ(z.text, t);
    }

    // The index counts from zero and the text from one, so 4 reads as 5.
    positionText(t, sizeof t, 4, 12);
    EXPECT_STREQ("\t5/12", t);
    positionText(t, sizeof t, 0, 1);
    EXPECT_STREQ("\t1/1", t);
    // Adding one to the largest uint32_t must happen in a wider type; in 32 bits the text would
    // read 0/3.
    positionText(t, sizeof t, 4294967295u, 3);
    EXPECT_STREQ("\t4294967296/3", t);
}

TEST(StatusTexts, ScrollStepsAcrossTheOverflow) {
    struct Row { int32_t ox, oy, step; const char* text; };
    // An offset of zero shows 0; a positive one shows offset / step + 1, so 99 with step 100 gives
    // 0 + 1 = 1, while exactly 100 gives 2.
    const Row rows[] = {
        {1200, 400, 100, "\t H:13 V:5"},
        {0, 0, 100, "\t H:0 V:0"},
        {99, 100, 100, "\t H:1 V:2"},
        {50, 0, 0, "\t H:51 V:0"},  // a zero step counts pixels instead of dividing by zero
    };
    char t[64];
    for (const Row& r : rows) {
        scrollStepsText(t, sizeof t, " H:", " V:", r.ox, r.oy, r.step);
        EXPECT_STREQ(r.text, t);
    }
    // Only the first three characters of each label are used.
    scrollStepsText(t, sizeof t, " Horizontal:", " Vertical:", 1200, 400, 100);
    EXPECT_STREQ("\t Ho13 Ve5", t);
}

struct CaptionRow {
    const char* path;
    bool fullname;
    uint32_t zoom;
    int32_t w, h;
    const char* caption;
};

// The short name starts after the last backslash and ends before the last dot within it, so the
// dot in "pics.old" cuts nothing and ".hidden" leaves an empty name. The size suffix appears for
// any zoom other than 100, zero included, and prints w and h unchanged.
const CaptionRow kCaptions[] = {
    {"C:\\photos\\summer.trip\\beach.jpg", false, 100, 800, 600, "beach - Ostrel Vimora"},
    {"C:\\photos\\summer.trip\\beach.jpg", true, 100, 800, 600, "C:\\photos\\summer.trip\\beach.jpg - Ostrel Vimora"},
    {"C:\\pics\\sunset.jpg", false, 64, 640, 480, "sunset - Ostrel Vimora (Zoom: 640 x 480)"},
    {"C:\\pics\\sunset.jpg", false, 0, 640, 480, "sunset - Ostrel Vimora (Zoom: 640 x 480)"},
    {"C:\\pics\\sunset.jpg", true, 250, 1600, 1200, "C:\\pics\\sunset.jpg - Ostrel Vimora (Zoom: 1600 x 1200)"},
    {"C:\\pics\\archive.tar.gz", false, 100, 1, 1, "archive.tar - Ostrel Vimora"},
    {"C:\\pics.old\\README", false, 100, 1, 1, "README - Ostrel Vimora"},
    {"beach.jpg", false, 100, 1, 1, "beach - Ostrel Vimora"},
    {"C:\\pics\\.hidden", false, 100, 1, 1, " - Ostrel Vimora"},
    {"C:\\pics\\", false, 100, 1, 1, " - Ostrel Vimora"},
};

class CaptionTable : public ::testing::TestWithParam<CaptionRow> {};

TEST_P(CaptionTable, NamesTheFileAndTheZoomedSize) {
    const CaptionRow& r = GetParam();
    char t[400];
    captionText(t, sizeof t, r.path, r.fullname, "Ostrel Vimora", r.zoom, r.w, r.h);
    EXPECT_STREQ(r.caption, t);
}

INSTANTIATE_TEST_SUITE_P(Rows, CaptionTable, ::testing::ValuesIn(kCaptions));

TEST(StatusTexts, EveryTextStaysInsideItsBuffer) {
    char t[8];
    std::memset(t, 'x', sizeof t);
    char guard[8];
    std::memset(guard, 'g', sizeof guard);
    // The size passed is 6 although the array holds 8, so t[6] must keep its 'x'. The limit
    // includes the terminator, which leaves five characters of the name.
    captionText(t, 6, "C:\\a\\long name.jpg", false, "Ostrel Vimora", 50, 1000, 1000);
    EXPECT_STREQ("long ", t);
    EXPECT_EQ('x', t[6]);
    fileSizeText(t, 6, true, 4294967295u);
    EXPECT_STREQ("\t4194", t);
    scrollStepsText(t, 4, " H:", " V:", 1, 1, 1);
    EXPECT_STREQ("\t H", t);
    positionText(t, 3, 99, 100);
    EXPECT_STREQ("\t1", t);
    // The whole caption is 259 + 16 + 33 = 308 characters, so it fits in big uncut even with the
    // longest int32_t values.
    std::string full(259, 'p');
    char big[400];
    captionText(big, sizeof big, full.c_str(), true, "Ostrel Vimora", 7, INT32_MAX, INT32_MIN);
    EXPECT_EQ(full + " - Ostrel Vimora (Zoom: 2147483647 x -2147483648)", std::string(big));
    EXPECT_EQ('g', guard[0]);
}

TEST(StatusParts, ScaledFromTheirWidthsAtNinetySixAndWidenedForTheirTexts) {
    // The edges are running sums of part widths, 70, 90, 40, 60, 100, 50 and 30 at 96 DPI. Each
    // width scales with the DPI and gives way to a larger need: 95 instead of 70 moves every later
    // edge by 25. A single need counts for at most 65536.
    struct Case {
        const char* what;
        uint32_t dpi;
        std::vector<int32_t> needed;  // empty: none asked for
        std::vector<int32_t> edges;
    } cases[] = {
        {"96 DPI: the edges of old", 96, {}, {70, 160, 200, 260, 360, 410, 440}},
        {"96 DPI, texts that fit", 96, {58, 70, 33, 40, 60, 20, 22}, {70, 160, 200, 260, 360, 410, 440}},
        {"144 DPI", 144, {}, {105, 240, 300, 390, 540, 615, 660}},
        {"192 DPI", 192, {}, {140, 320, 400, 520, 720, 820, 880}},
        {"288 DPI", 288, {}, {210, 480, 600, 780, 1080, 1230, 1320}},
        {"a wide size text widens its part and moves the rest", 96, {95, 0, 0, 0, 0, 0, 0},
         {95, 185, 225, 285, 385, 435, 465}},
        {"a wide zoom at 192 DPI", 192, {0, 0, 90, 0, 0, 0, 0}, {140, 320, 410, 530, 730, 830, 890}},
        {"a need wider than any screen stops there", 96, {0, 0, 0, 0, 0, 0, INT32_MAX},
         {70, 160, 200, 260, 360, 410, 410 + 65536}},
    };
    for (const Case& c : cases) {
        int32_t edges[kStatusPartCountAll] = {};
        // The call passes no length, so a non-empty needed list must hold one entry per part. An
        // empty list is turned into nullptr explicitly, because data() of an empty vector need not
        // be null.
        statusPartEdges(c.needed.empty() ? nullptr : c.needed.data(), c.dpi, edges);
        EXPECT_EQ(std::vector<int32_t>(edges, edges + kStatusPartCountAll), c.edges) << c.what;
    }
    // The padding does not grow in strict proportion: twice the DPI gives 18, not 20.
    EXPECT_EQ(statusPartPadding(96), 10);
    EXPECT_EQ(statusPartPadding(192), 18);
}

}  // namespace
