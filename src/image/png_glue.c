/* libpng behind status codes: its errors jump back to the setjmp in the function of this file
   that called it, and every path ends in png_destroy_read_struct. */
#include "image/codec_glue.h"

#include <setjmp.h>
#include <string.h>

#include <png.h>

typedef struct Reader {
    const uint8_t* data;
    size_t size, at;
} Reader;

typedef struct Session {
    png_structp png;
    png_infop info;
    Reader reader;
    int status;
} Session;

static void readBytes(png_structp png, png_bytep out, size_t count) {
    Reader* r = (Reader*)png_get_io_ptr(png);
    if (count > r->size - r->at) png_error(png, "cut short");
    memcpy(out, r->data + r->at, count);
    r->at += count;
}

static void errorExit(png_structp png, png_const_charp message) {
    (void)message;
    png_longjmp(png, 1);
}

static void warning(png_structp png, png_const_charp message) {
    (void)png;
    (void)message;
}

static int openSession(Session* s, const uint8_t* data, size_t size, const GluePngLimits* limits) {
    memset(s, 0, sizeof *s);
    s->reader.data = data;
    s->reader.size = size;
    s->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, s, errorExit, warning);
    if (!s->png) return GLUE_NO_MEMORY;
    s->info = png_create_info_struct(s->png);
    if (!s->info) {
        png_destroy_read_struct(&s->png, NULL, NULL);
        return GLUE_NO_MEMORY;
    }
    png_set_read_fn(s->png, &s->reader, readBytes);
    if (limits) {
        png_set_user_limits(s->png, limits->max_width, limits->max_height);
        png_set_chunk_cache_max(s->png, limits->max_chunks);
        png_set_chunk_malloc_max(s->png, (png_alloc_size_t)limits->max_chunk_bytes);
    }
    /* The structure check has verified every critical chunk's CRC, and a CRC that matches covers the
       image data the Adler-32 would check again: neither is computed a second time. Ancillary chunks
       (tRNS among them) are still checked, and dropped when damaged, as before. */
    png_set_crc_action(s->png, PNG_CRC_QUIET_USE, PNG_CRC_DEFAULT);
#ifdef PNG_IGNORE_ADLER32
    png_set_option(s->png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    /* Chunks nobody here reads are not kept at all. */
    png_set_keep_unknown_chunks(s->png, PNG_HANDLE_CHUNK_NEVER, NULL, 0);
    return GLUE_OK;
}

static void closeSession(Session* s) { png_destroy_read_struct(&s->png, &s->info, NULL); }

static void fillHeader(Session* s, GluePngHeader* header) {
    header->width = (int32_t)png_get_image_width(s->png, s->info);
    header->height = (int32_t)png_get_image_height(s->png, s->info);
    header->bit_depth = png_get_bit_depth(s->png, s->info);
    header->color_type = png_get_color_type(s->png, s->info);
    header->interlaced = png_get_interlace_type(s->png, s->info) != PNG_INTERLACE_NONE;
    header->has_trns = png_get_valid(s->png, s->info, PNG_INFO_tRNS) ? 1 : 0;
}

/* To 8-bit blue, green, red, alpha whatever the file holds: palettes, low-depth gray and tRNS
   expand, 16-bit samples keep their high byte, gray becomes colour, and a file without alpha gets an
   opaque filler. */
static void setTransforms(Session* s, const GluePngHeader* h) {
    png_set_expand(s->png);
    png_set_strip_16(s->png);
    png_set_gray_to_rgb(s->png);
    png_set_bgr(s->png);
    if (!(h->color_type & PNG_COLOR_MASK_ALPHA) && !h->has_trns) png_set_filler(s->png, 0xFF, PNG_FILLER_AFTER);
}

static int decodeRows(Session* s, const GlueRows* rows) {
    GluePngHeader h;
    int status = GLUE_OK, passes, pass;
    int32_t y;
    png_read_info(s->png, s->info);
    fillHeader(s, &h);
    setTransforms(s, &h);
    passes = png_set_interlace_handling(s->png);
    png_read_update_info(s->png, s->info);
    if (png_get_rowbytes(s->png, s->info) != (size_t)h.width * 4) return GLUE_FAILED;

    if (rows->begin) {
        status = rows->begin(rows->context, h.width, h.height);
        if (status != GLUE_OK) return status;
    }
    for (pass = 0; pass < passes; ++pass) {
        for (y = 0; y < h.height; ++y) {
            uint8_t* row = rows->row(rows->context, y);
            if (!row) return GLUE_FAILED;
            png_read_row(s->png, row, NULL);
            if (passes == 1 && rows->rows_done) {
                status = rows->rows_done(rows->context, y, 1);
                if (status != GLUE_OK) return status;
            }
            if ((y & 63) == 0 && rows->cancelled && rows->cancelled(rows->context)) return GLUE_CANCELLED;
        }
    }
    if (passes > 1 && rows->rows_done) status = rows->rows_done(rows->context, 0, h.height);
    return status;
}

int glue_png_decode(const uint8_t* data, size_t size, const GluePngLimits* limits, const GlueRows* rows) {
    Session s;
    int status;
    if (!data || !rows || !rows->row) return GLUE_FAILED;
    status = openSession(&s, data, size, limits);
    if (status != GLUE_OK) return status;
    if (setjmp(png_jmpbuf(s.png))) {
        closeSession(&s);
        return GLUE_FAILED;
    }
    s.status = decodeRows(&s, rows);
    closeSession(&s);
    return s.status;
}

/* Under the setjmp of glue_png_decode_last_pass. Without interlace handling libpng hands out each
   pass's rows as rows of that pass alone; the first six go through one scratch row. */
static int decodeLastPass(Session* s, const GlueRows* rows) {
    GluePngHeader h;
    int status = GLUE_OK, pass;
    int32_t y, count;
    uint8_t* scratch;
    png_read_info(s->png, s->info);
    fillHeader(s, &h);
    if (!h.interlaced || h.height < 2) return GLUE_FAILED;
    setTransforms(s, &h);
    png_read_update_info(s->png, s->info);
    if (rows->begin) {
        status = rows->begin(rows->context, h.width, h.height / 2);
        if (status != GLUE_OK) return status;
    }
    /* The sink's first row serves as scratch for the passes that are dropped: it is written again by
       the last pass before anyone reads it. */
    scratch = rows->row(rows->context, 0);
    if (!scratch) return GLUE_FAILED;
    for (pass = 0; pass < 6; ++pass) {
        if (PNG_PASS_COLS(h.width, pass) == 0) continue;
        count = (int32_t)PNG_PASS_ROWS(h.height, pass);
        for (y = 0; y < count; ++y) {
            png_read_row(s->png, scratch, NULL);
            if ((y & 63) == 0 && rows->cancelled && rows->cancelled(rows->context)) return GLUE_CANCELLED;
        }
    }
    count = h.height / 2;
    for (y = 0; y < count; ++y) {
        uint8_t* row = rows->row(rows->context, y);
        if (!row) return GLUE_FAILED;
        png_read_row(s->png, row, NULL);
        if (rows->rows_done) {
            status = rows->rows_done(rows->context, y, 1);
            if (status != GLUE_OK) return status;
        }
        if ((y & 63) == 0 && rows->cancelled && rows->cancelled(rows->context)) return GLUE_CANCELLED;
    }
    return GLUE_OK;
}

int glue_png_decode_last_pass(const uint8_t* data, size_t size, const GluePngLimits* limits, const GlueRows* rows) {
    Session s;
    int status;
    if (!data || !rows || !rows->row) return GLUE_FAILED;
    status = openSession(&s, data, size, limits);
    if (status != GLUE_OK) return status;
    if (setjmp(png_jmpbuf(s.png))) {
        closeSession(&s);
        return GLUE_FAILED;
    }
    s.status = decodeLastPass(&s, rows);
    closeSession(&s);
    return s.status;
}
