// Arbitrary natural sizes, areas, zooms, flags, layouts and window metrics through the fit, placement,
// crop, wrap and window-position arithmetic. UndefinedBehaviorSanitizer traps any overflow; the checks
// below hold the results to their bounds.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "display/geometry.h"
#include "display/paint_rules.h"

// A failed check names itself, then aborts: libFuzzer reports that as a finding.
#define REQUIRE(condition)                                                                          \
    ((condition) ? (void)0                                                                          \
                 : (std::fprintf(stderr, "check failed at line %d: %s\n", __LINE__, #condition), \
                    std::abort()))

namespace {


// The random numbers come from the input too: any non-negative int, not just the program's 0..32767.
FuzzedDataProvider* randomBytes = nullptr;
int fuzzedRandom() { return randomBytes ? randomBytes->ConsumeIntegralInRange<int>(0, INT32_MAX) : 0; }

bool extentInRange(int32_t v) { return v >= 0 && v <= kMaxExtent; }

Rect consumeRect(FuzzedDataProvider& in) {
    Rect r;
    r.left = in.ConsumeIntegral<int32_t>();
    r.top = in.ConsumeIntegral<int32_t>();
    r.right = in.ConsumeIntegral<int32_t>();
    r.bottom = in.ConsumeIntegral<int32_t>();
    return r;
}

// Sizes and zooms: mostly ordinary, sometimes anything at all.
uint32_t consumeDimension(FuzzedDataProvider& in) {
    return in.ConsumeBool() ? in.ConsumeIntegralInRange<uint32_t>(0, 70000) : in.ConsumeIntegral<uint32_t>();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    NaturalSize natural{consumeDimension(in), consumeDimension(in)};
    const Rect area = consumeRect(in);
    const uint32_t zoom = in.ConsumeBool() ? 0 : consumeDimension(in);
    const bool squeeze = in.ConsumeBool(), shrink = in.ConsumeBool(), stretch = in.ConsumeBool();
    const int32_t layout = in.ConsumeBool() ? in.ConsumeIntegralInRange<int32_t>(0, 5) : in.ConsumeIntegral<int32_t>();
    const int32_t aw = areaWidth(area), ah = areaHeight(area);
    REQUIRE(extentInRange(aw) && extentInRange(ah));

    // fitSize: bounded; squeeze keeps the picture inside the area; without stretch the picture never
    // grows, with stretch alone it never shrinks.
    const Size s = fitSize(natural, area, zoom, squeeze, shrink, stretch);
    REQUIRE(extentInRange(s.width) && extentInRange(s.height));
    if (natural.width == 0 || natural.height == 0) REQUIRE(s.width == 0 && s.height == 0);
    if (zoom == 0 && natural.width && natural.height) {
        const int64_t nw = natural.width > uint32_t(kMaxExtent) ? kMaxExtent : natural.width;
        const int64_t nh = natural.height > uint32_t(kMaxExtent) ? kMaxExtent : natural.height;
        // At least one pixel each way wherever the area has room.
        if (aw > 0 && ah > 0) REQUIRE(s.width >= 1 && s.height >= 1);
        if (squeeze) REQUIRE(s.width <= aw && s.height <= ah);
        if (!stretch) REQUIRE(s.width <= nw && s.height <= nh);
        if (stretch && !squeeze && !shrink) REQUIRE(s.width >= nw || s.height >= nh);
    }
    if (zoom > 0) {
        // A zoom is a plain scale, clamped at the limit, and one pixel at least.
        uint64_t w = uint64_t(natural.width) * zoom / 100u;
        if (w < 1) w = 1;
        REQUIRE(natural.width == 0 || natural.height == 0 ||
                s.width == int32_t(w > uint64_t(kMaxExtent) ? kMaxExtent : w));
    }

    const uint32_t reported = effectiveZoom(natural, s, zoom);
    REQUIRE(zoom > 0 ? reported == zoom : reported <= uint32_t(INT32_MAX));

    // Placement: never negative; a fixed layout keeps a picture that fits inside the area, roaming never
    // puts it flush with the far edge.
    randomBytes = &in;
    const Placement p = placePicture(natural, area, zoom, squeeze, shrink, stretch, layout, fuzzedRandom);
    REQUIRE(p.size == s && p.zoom == reported);
    REQUIRE(p.at.x >= 0 && p.at.y >= 0);
    if (s.width <= aw) REQUIRE(int64_t(p.at.x) + s.width <= aw);
    if (s.height <= ah) REQUIRE(int64_t(p.at.y) + s.height <= ah);
    if (layout == 5 && s.width < aw) REQUIRE(int64_t(p.at.x) + s.width < aw);
    if (layout == 5 && s.height < ah) REQUIRE(int64_t(p.at.y) + s.height < ah);
    if (s.width >= aw) REQUIRE(p.at.x == 0);
    if (s.height >= ah) REQUIRE(p.at.y == 0);

    const int turns = lockedRotationTurns(in.ConsumeIntegral<int32_t>(), in.ConsumeBool(), area, natural);
    REQUIRE(turns >= 0 && turns <= 3);

    // A crop region lies inside the window, in window coordinates.
    const Rect crop = cropRect(natural, area, zoom, squeeze, shrink, stretch, layout);
    REQUIRE(crop.left >= 0 && crop.top >= 0 && crop.left <= crop.right && crop.top <= crop.bottom);
    REQUIRE(crop.right <= aw && crop.bottom <= ah);

    // Wrapping with any frame metrics.
    WrapMetrics m;
    m.frameWidth = in.ConsumeIntegral<int32_t>();
    m.frameHeight = in.ConsumeIntegral<int32_t>();
    m.captionHeight = in.ConsumeIntegral<int32_t>();
    m.statusBarHeight = in.ConsumeIntegral<int32_t>();
    m.blackboxShell = in.ConsumeBool();
    m.bbCaptionAdjust = in.ConsumeIntegral<int32_t>();
    m.bbWindowAdjust = in.ConsumeIntegral<int32_t>();
    const bool cropped = in.ConsumeBool();
    const Rect reduced = wrapArea(area, cropped, m);
    const Size client = wrapClientSize(natural, reduced, zoom, squeeze, shrink, stretch, in.ConsumeBool(), cropped, m);
    REQUIRE(extentInRange(client.width) && extentInRange(client.height));

    // Window positions for any window size in any placement area.
    const Rect placement = placementArea(area, m.blackboxShell, cropped, m.bbCaptionAdjust);
    const int32_t ww = in.ConsumeIntegral<int32_t>(), wh = in.ConsumeIntegral<int32_t>();
    centeredWindowPosition(placement, ww, wh);
    const Point roam = roamingWindowPosition(placement, ww, wh, fuzzedRandom);
    const int64_t pw = int64_t(placement.right) - placement.left, ph = int64_t(placement.bottom) - placement.top;
    if (ww >= 0 && ww < pw) REQUIRE(roam.x >= placement.left && int64_t(roam.x) + ww < int64_t(placement.right));
    if (wh >= 0 && wh < ph) REQUIRE(roam.y >= placement.top && int64_t(roam.y) + wh < int64_t(placement.bottom));

    // Scrolling a surface of the shown size in a client of the area's size, and a collage tile there.
    const int32_t scrollX = in.ConsumeIntegral<int32_t>(), scrollY = in.ConsumeIntegral<int32_t>();
    const ScrollPosition sp = clampScroll(scrollX, scrollY, aw, ah, s.width, s.height, p.at.x, p.at.y);
    if (s.width >= aw) REQUIRE(sp.scrollX >= 0 && int64_t(sp.scrollX) + aw <= s.width);
    if (s.height >= ah) REQUIRE(sp.scrollY >= 0 && int64_t(sp.scrollY) + ah <= s.height);
    const int32_t tile = collagePlace(in.ConsumeIntegral<int>(), aw, in.ConsumeIntegral<int32_t>());
    REQUIRE(tile >= 0);
    randomBytes = nullptr;
    return 0;
}
