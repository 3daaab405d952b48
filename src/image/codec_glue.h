/* The C side of the decoders: each library that reports its errors by longjmp is called only from
   the C functions declared here, which catch the jump in their own frame and return a status code.
   No jump ever crosses a C++ frame; the C++ callbacks below are plain functions that return. */
#ifndef VIMORA_CODEC_GLUE_H
#define VIMORA_CODEC_GLUE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    GLUE_OK = 0,
    GLUE_NOT_OURS,   /* a variant the library does not decode (12-bit or lossless JPEG, ...) */
    GLUE_REFUSED,    /* a limit of ours or of the library refused it */
    GLUE_FAILED,     /* the library failed on the data */
    GLUE_CANCELLED,
    GLUE_NO_MEMORY,
};

/* Where decoded rows go. The glue writes each row of `width` 32-bit pixels (blue, green, red,
   alpha; alpha straight as the file has it) into the memory `row` gives for it, rows in order from
   the top, and calls `rows_done` after each batch; a non-zero status from a callback stops the
   decode with that status. `cancelled` is polled between batches and from the libraries' progress
   hooks. */
typedef struct GlueRows {
    void* context;
    int (*begin)(void* context, int32_t width, int32_t height);
    uint8_t* (*row)(void* context, int32_t y);
    int (*rows_done)(void* context, int32_t first, int32_t count);
    int (*cancelled)(void* context);
} GlueRows;

/* ---- JPEG (libjpeg-turbo) ---- */

typedef struct GlueJpegHeader {
    int32_t width, height;
    int32_t components;    /* 1 gray, 3 colour, 4 CMYK or YCCK */
    int32_t progressive;
    int32_t inverted_cmyk; /* CMYK or YCCK stored as 255 - ink (an Adobe APP14 marker) */
} GlueJpegHeader;

typedef struct GlueJpegLimits {
    uint64_t max_memory;   /* the library's own allocations */
    int32_t max_scans;     /* progressive scans */
    int32_t raw_cmyk;      /* CMYK and YCCK rows given as the four inks (as stored), not as BGRA */
} GlueJpegLimits;

int glue_jpeg_header(const uint8_t* data, size_t size, GlueJpegHeader* header);
/* Decodes at the smallest scale n/8 whose result is at least at_least_width x at_least_height
   (full size when none is); every alpha is 255. */
int glue_jpeg_decode(const uint8_t* data, size_t size, int32_t at_least_width, int32_t at_least_height,
                     const GlueJpegLimits* limits, const GlueRows* rows);
/* The size the decode above gives. */
int glue_jpeg_scaled_size(const uint8_t* data, size_t size, int32_t at_least_width, int32_t at_least_height,
                          int32_t* width, int32_t* height);

/* ---- PNG (libpng) ---- */

/* What the IHDR and the chunks before the image data say (read in C++, without the library). */
typedef struct GluePngHeader {
    int32_t width, height;
    int32_t bit_depth, color_type, interlaced;
    int32_t has_trns;
} GluePngHeader;

typedef struct GluePngLimits {
    uint32_t max_width, max_height;
    uint32_t max_chunks;        /* ancillary chunks kept (text, sPLT, unknown) */
    uint64_t max_chunk_bytes;   /* one chunk's allocation */
} GluePngLimits;

/* Rows in order. An interlaced file needs the whole picture in memory for its passes: the glue asks
   `row` for every row of the picture before the first pass and writes each pass into them, calling
   rows_done once at the end. */
int glue_png_decode(const uint8_t* data, size_t size, const GluePngLimits* limits, const GlueRows* rows);
/* An interlaced file's last pass alone, as a picture of its own: the odd rows (1, 3, 5, ...) at full
   width, width x (height / 2) pixels, row by row. The earlier passes are read and dropped. */
int glue_png_decode_last_pass(const uint8_t* data, size_t size, const GluePngLimits* limits, const GlueRows* rows);

#ifdef __cplusplus
}
#endif

#endif
