// AVIF: the AV1 pictures our container reader found (heif_container.h), decoded by dav1d and turned
// from YUV into premultiplied BGRA by our own conversion, tiles placed, alpha applied, irot and imir
// applied, row by row into the decoders' sink. Window-free.
#pragma once
#include <atomic>
#include <cstdint>

#include "image/codec_glue.h"
#include "image/heif_container.h"

// dav1d's threads for one still: it gains little beyond four on a single-tile picture.
constexpr int kAv1Threads = 4;

// Writes the upright picture (picture.width x picture.height) through `rows`, premultiplied (the
// sink is told the alpha is not straight). Returns a GLUE_ status.
int decodeAv1Picture(const HeifFile& file, const HeifPicture& picture, const GlueRows& rows);

// YUV to RGB in fixed point, for one plane layout and colour description; shared with the HEIC path's
// tests and the floor of the benchmarks through this header.
struct YuvTables {
    int32_t y[4096], crR[4096], cbB[4096], cbG[4096], crG[4096];
    bool identity = false;  // G, B, R stored as Y, U, V
    int32_t depth = 8;
};
// matrix, fullRange: the code points (colr nclx, else the AV1 sequence header).
void makeYuvTables(YuvTables& t, int depth, int matrix, bool fullRange);
