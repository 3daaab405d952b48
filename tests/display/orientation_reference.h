// Reference pictures for the orientation tests, built straight from what each tag value says about
// the stored picture (which side its first row and first column belong on), independently of the
// rotate-then-mirror arithmetic under test. Window-free.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace orientation_reference {

// A small picture of distinct 32-bit values, one per pixel, top row first.
struct Grid {
    int width = 0, height = 0;
    std::vector<uint32_t> cells;
    uint32_t at(int x, int y) const { return cells[size_t(y) * width + x]; }
    uint32_t& at(int x, int y) { return cells[size_t(y) * width + x]; }
    bool operator==(const Grid& o) const { return width == o.width && height == o.height && cells == o.cells; }
};

// w x h, every pixel different, with no symmetry a rotate or mirror could hide.
inline Grid numbered(int w, int h) {
    Grid g{w, h, std::vector<uint32_t>(size_t(w) * h)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) g.at(x, y) = 0xFF000000u | uint32_t((y + 1) * 0x1000 + (x + 1) * 0x11);
    return g;
}

// Where the stored picture's first row and first column belong, for tag values 1..8.
enum Side { Top, Bottom, Left, Right };
struct Placement {
    Side row0, column0;
};
inline Placement placementOf(int orientation) {
    switch (orientation) {
    case 2: return {Top, Right};
    case 3: return {Bottom, Right};
    case 4: return {Bottom, Left};
    case 5: return {Left, Top};
    case 6: return {Right, Top};
    case 7: return {Right, Bottom};
    case 8: return {Left, Bottom};
    default: return {Top, Left};
    }
}

// The stored picture as a viewer should show it.
inline Grid upright(const Grid& stored, int orientation) {
    const Placement p = placementOf(orientation);
    const bool sideways = p.row0 == Left || p.row0 == Right;
    Grid out{sideways ? stored.height : stored.width, sideways ? stored.width : stored.height,
             std::vector<uint32_t>(stored.cells.size())};
    for (int y = 0; y < stored.height; ++y) {
        for (int x = 0; x < stored.width; ++x) {
            int ux, uy;
            if (!sideways) {
                uy = p.row0 == Top ? y : stored.height - 1 - y;
                ux = p.column0 == Left ? x : stored.width - 1 - x;
            } else {
                ux = p.row0 == Left ? y : stored.height - 1 - y;
                uy = p.column0 == Top ? x : stored.width - 1 - x;
            }
            out.at(ux, uy) = stored.at(x, y);
        }
    }
    return out;
}

// A quarter turn clockwise: the new top row is the old left column read from the bottom up.
inline Grid turnedClockwise(const Grid& g) {
    Grid out{g.height, g.width, std::vector<uint32_t>(g.cells.size())};
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) out.at(x, y) = g.at(y, g.height - 1 - x);
    return out;
}

inline Grid turnedClockwise(Grid g, int turns) {
    for (int i = 0; i < ((turns % 4) + 4) % 4; ++i) g = turnedClockwise(g);
    return g;
}

inline std::string describe(const Grid& g) {
    std::string s = std::to_string(g.width) + "x" + std::to_string(g.height) + ":";
    char cell[16];
    for (uint32_t v : g.cells) {
        std::snprintf(cell, sizeof cell, " %05X", unsigned(v & 0xFFFFF));
        s += cell;
    }
    return s;
}

}  // namespace orientation_reference
