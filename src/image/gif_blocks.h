// What the GIF decoders share: giflib reading a file held in memory, and a walk over a file's
// blocks that decodes nothing (frames, the loop block). Window-free.
#pragma once
#include <cstddef>
#include <cstdint>

#if VIMORA_HAVE_CODECS
#include <gif_lib.h>

// The bytes giflib reads from, and how far it has read; DGifOpen(&source, readGifSource, ...).
struct GifSource {
    const uint8_t* data;
    size_t size, at;
};
int readGifSource(GifFileType* gif, GifByteType* out, int count);
#endif

// A walk over the blocks from the logical screen on, stopped at the trailer, at anything that is
// not a block, at the end of the bytes or once `frameLimit` frames are counted.
struct GifBlocks {
    uint32_t frames = 0;
    bool looped = false;     // a NETSCAPE2.0 (or ANIMEXTS1.0) loop block was found
    uint32_t loopCount = 0;  // its count: 0 for ever, else the plays after the first
};
GifBlocks walkGifBlocks(const uint8_t* data, size_t size, uint32_t frameLimit = UINT32_MAX);
