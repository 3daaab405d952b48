/*
 * Supplies giflib with bytes from memory and, separately, counts a GIF's frames and finds its loop
 * count by stepping from block to block. The reader keeps its position in the GifSource behind
 * UserData, so successive calls continue where the last one stopped; the walk keeps its state
 * local.
 */
#include "image/gif_blocks.h"

#include <algorithm>
#include <cstring>

#if VIMORA_HAVE_CODECS
int readGifSource(GifFileType* gif, GifByteType* out, int count) {
    GifSource* s = static_cast<GifSource*>(gif->UserData);
    // A negative count reads nothing, and a request past the end is cut to what is left.
    const size_t n = std::min(size_t(count < 0 ? 0 : count), s->size - s->at);
    std::memcpy(out, s->data + s->at, n);
    s->at += n;
    return int(n);
}
#endif

GifBlocks walkGifBlocks(const uint8_t* data, size_t size, uint32_t frameLimit) {
    GifBlocks w;
    if (!data || size < 13) return w;
    size_t at = 13;
    // Three bytes a colour: low bits of 7 give 3 << 8 = 768 bytes.
    if (data[10] & 0x80) at += size_t(3) << ((data[10] & 7) + 1);
    auto skipBlocks = [&]() {
        while (at < size) {
            const size_t n = data[at++];
            if (n == 0) return true;
            at += n;
        }
        return false;
    };
    while (at < size && w.frames < frameLimit) {
        const uint8_t b = data[at++];
        if (b == 0x3B) break;
        if (b == 0x21) {
            if (at >= size) break;
            const uint8_t label = data[at++];
            // An application block: 11 bytes of name, then a sub-block 1, count (LE16).
            if (label == 0xFF && !w.looped && size - at >= 17 && data[at] == 11 &&
                (std::memcmp(data + at + 1, "NETSCAPE2.0", 11) == 0 || std::memcmp(data + at + 1, "ANIMEXTS1.0", 11) == 0) &&
                data[at + 12] >= 3 && data[at + 13] == 1) {
                w.looped = true;
                w.loopCount = uint32_t(data[at + 14]) | uint32_t(data[at + 15]) << 8;
            }
            // The name was only peeked at, so the skip starts again at its length byte.
            if (!skipBlocks()) break;
        } else if (b == 0x2C) {
            if (size - at < 9) break;
            const uint8_t flags = data[at + 8];
            at += 9;
            if (flags & 0x80) at += size_t(3) << ((flags & 7) + 1);
            if (at >= size) break;
            ++at;  // the LZW minimum code size
            if (!skipBlocks()) break;
            // Counted only after the terminating empty sub-block, so a frame cut short is left
            // out.
            ++w.frames;
        } else {
            break;
        }
    }
    return w;
}
