/* libjpeg-turbo behind status codes: the library's error exit jumps back to the setjmp in the
   function of this file that called it, and every path ends in jpeg_destroy_decompress. */
#include "image/codec_glue.h"

#include <limits.h>
#include <setjmp.h>
#include <stdio.h>
#include <string.h>

#include <jpeglib.h>
#include <jerror.h>

typedef struct Session {
    struct jpeg_error_mgr error;  /* first: the library hands its address back as cinfo->err */
    struct jpeg_progress_mgr progress;
    struct jpeg_decompress_struct cinfo;
    jmp_buf jump;
    int status;  /* the status a jump reports, when set before it; else from the library's code */
    int32_t max_scans;
    const GlueRows* rows;
} Session;

static int statusOfCode(int code) {
    switch (code) {
    case JERR_SOF_UNSUPPORTED:  /* lossless, hierarchical */
    case JERR_BAD_PRECISION:    /* 12-bit */
    case JERR_ARITH_NOTIMPL:
    case JERR_NOT_COMPILED:
        return GLUE_NOT_OURS;
    case JERR_OUT_OF_MEMORY: return GLUE_NO_MEMORY;
    case JERR_NO_BACKING_STORE:  /* the coefficients would pass max_memory_to_use */
    case JERR_IMAGE_TOO_BIG:
    case JERR_WIDTH_OVERFLOW:
        return GLUE_REFUSED;
    default: return GLUE_FAILED;
    }
}

static void errorExit(j_common_ptr cinfo) {
    Session* s = (Session*)cinfo->client_data;
    if (s->status == GLUE_OK) s->status = statusOfCode(cinfo->err->msg_code);
    longjmp(s->jump, 1);
}

/* Warnings (corrupt data the library steps over) are not printed anywhere. */
static void outputMessage(j_common_ptr cinfo) { (void)cinfo; }

/* A file that ends before its picture does fails, as it does with the platform's decoder (the
   library would fill the rest with grey and carry on); other warnings are stepped over. */
static void emitMessage(j_common_ptr cinfo, int level) {
    Session* s = (Session*)cinfo->client_data;
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) {
        s->status = GLUE_FAILED;
        longjmp(s->jump, 1);
    }
    if (level < 0) ++cinfo->err->num_warnings;
}

/* Called as each scan's rows are taken in and as rows come out: the place to stop a file with
   endless scans, and to notice that the caller no longer wants the picture. */
static void progressMonitor(j_common_ptr cinfo) {
    Session* s = (Session*)cinfo->client_data;
    if (s->cinfo.input_scan_number > s->max_scans) {
        s->status = GLUE_REFUSED;
        longjmp(s->jump, 1);
    }
    if (s->rows && s->rows->cancelled && s->rows->cancelled(s->rows->context)) {
        s->status = GLUE_CANCELLED;
        longjmp(s->jump, 1);
    }
}

/* Everything before setjmp: the caller sets the jump and then calls startSession. */
static void prepare(Session* s, const GlueJpegLimits* limits, const GlueRows* rows) {
    memset(s, 0, sizeof *s);
    s->cinfo.err = jpeg_std_error(&s->error);
    s->error.error_exit = errorExit;
    s->error.output_message = outputMessage;
    s->error.emit_message = emitMessage;
    s->cinfo.client_data = s;
    s->max_scans = limits ? limits->max_scans : INT_MAX;
    s->rows = rows;
}

static void startSession(Session* s, const uint8_t* data, size_t size, const GlueJpegLimits* limits) {
    jpeg_create_decompress(&s->cinfo);
    if (limits && limits->max_memory) s->cinfo.mem->max_memory_to_use = (long)limits->max_memory;
    s->progress.progress_monitor = progressMonitor;
    s->cinfo.progress = &s->progress;
    jpeg_mem_src(&s->cinfo, data, (unsigned long)size);
    jpeg_read_header(&s->cinfo, TRUE);
}

/* The smallest n/8 whose output covers what is asked on both axes; 8/8 when nothing is asked. */
static void chooseScale(j_decompress_ptr cinfo, int32_t at_least_width, int32_t at_least_height) {
    unsigned n = 8;
    if (at_least_width > 0 || at_least_height > 0) {
        for (n = 1; n < 8; ++n) {
            cinfo->scale_num = n;
            cinfo->scale_denom = 8;
            jpeg_calc_output_dimensions(cinfo);
            if ((int64_t)cinfo->output_width >= at_least_width && (int64_t)cinfo->output_height >= at_least_height) break;
        }
    }
    cinfo->scale_num = n;
    cinfo->scale_denom = 8;
}

static int sizeFits(size_t size) { return size > 0 && (uint64_t)size <= (uint64_t)ULONG_MAX; }

static void readHeader(Session* s, const uint8_t* data, size_t size, GlueJpegHeader* header) {
    startSession(s, data, size, NULL);
    header->width = (int32_t)s->cinfo.image_width;
    header->height = (int32_t)s->cinfo.image_height;
    header->components = s->cinfo.num_components;
    header->progressive = s->cinfo.progressive_mode ? 1 : 0;
    header->inverted_cmyk = s->cinfo.saw_Adobe_marker ? 1 : 0;
}

static void scaledSize(Session* s, const uint8_t* data, size_t size, int32_t at_least_width, int32_t at_least_height,
                       int32_t* width, int32_t* height) {
    startSession(s, data, size, NULL);
    chooseScale(&s->cinfo, at_least_width, at_least_height);
    jpeg_calc_output_dimensions(&s->cinfo);
    *width = (int32_t)s->cinfo.output_width;
    *height = (int32_t)s->cinfo.output_height;
}

int glue_jpeg_header(const uint8_t* data, size_t size, GlueJpegHeader* header) {
    Session s;
    if (!data || !sizeFits(size) || !header) return GLUE_FAILED;
    prepare(&s, NULL, NULL);
    if (setjmp(s.jump)) {
        jpeg_destroy_decompress(&s.cinfo);
        return s.status;
    }
    readHeader(&s, data, size, header);
    jpeg_destroy_decompress(&s.cinfo);
    return GLUE_OK;
}

int glue_jpeg_scaled_size(const uint8_t* data, size_t size, int32_t at_least_width, int32_t at_least_height,
                          int32_t* width, int32_t* height) {
    Session s;
    if (!data || !sizeFits(size) || !width || !height) return GLUE_FAILED;
    prepare(&s, NULL, NULL);
    if (setjmp(s.jump)) {
        jpeg_destroy_decompress(&s.cinfo);
        return s.status;
    }
    scaledSize(&s, data, size, at_least_width, at_least_height, width, height);
    jpeg_destroy_decompress(&s.cinfo);
    return GLUE_OK;
}

static uint8_t mul255(unsigned a, unsigned b) { return (uint8_t)((a * b + 127) / 255); }

/* CMYK as the library gives it, in place to opaque blue, green, red. Adobe's files (the ones with
   its APP14 marker, which is nearly all of them) store the inks inverted. */
static void cmykToBgra(uint8_t* p, int32_t width, int inverted) {
    int32_t x;
    for (x = 0; x < width; ++x, p += 4) {
        unsigned c = p[0], m = p[1], y = p[2], k = p[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        p[0] = mul255(y, k);
        p[1] = mul255(m, k);
        p[2] = mul255(c, k);
        p[3] = 255;
    }
}

enum { kBatchRows = 16 };

/* The decode proper, called under the setjmp of glue_jpeg_decode: its locals die with a jump. */
static int decodeRows(Session* s, const uint8_t* data, size_t size, int32_t at_least_width, int32_t at_least_height,
                      const GlueJpegLimits* limits, const GlueRows* rows) {
    int status, cmyk;
    startSession(s, data, size, limits);
    cmyk = s->cinfo.jpeg_color_space == JCS_CMYK || s->cinfo.jpeg_color_space == JCS_YCCK;
    s->cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    chooseScale(&s->cinfo, at_least_width, at_least_height);
    jpeg_start_decompress(&s->cinfo);
    if (rows->begin) {
        status = rows->begin(rows->context, (int32_t)s->cinfo.output_width, (int32_t)s->cinfo.output_height);
        if (status != GLUE_OK) return status;
    }
    while (s->cinfo.output_scanline < s->cinfo.output_height) {
        JSAMPROW batch[kBatchRows];
        const int32_t first = (int32_t)s->cinfo.output_scanline;
        int32_t want = (int32_t)(s->cinfo.output_height - s->cinfo.output_scanline), i, got;
        if (want > kBatchRows) want = kBatchRows;
        for (i = 0; i < want; ++i) {
            batch[i] = rows->row(rows->context, first + i);
            if (!batch[i]) return GLUE_FAILED;
        }
        got = (int32_t)jpeg_read_scanlines(&s->cinfo, batch, (JDIMENSION)want);
        if (got <= 0) return GLUE_FAILED;  /* a suspended source: never with a memory source */
        if (cmyk && !(limits && limits->raw_cmyk))
            for (i = 0; i < got; ++i) cmykToBgra(batch[i], (int32_t)s->cinfo.output_width, s->cinfo.saw_Adobe_marker);
        if (rows->rows_done) {
            status = rows->rows_done(rows->context, first, got);
            if (status != GLUE_OK) return status;
        }
    }
    return GLUE_OK;
}

int glue_jpeg_decode(const uint8_t* data, size_t size, int32_t at_least_width, int32_t at_least_height,
                     const GlueJpegLimits* limits, const GlueRows* rows) {
    Session s;
    if (!data || !sizeFits(size) || !rows || !rows->row) return GLUE_FAILED;
    prepare(&s, limits, rows);
    if (setjmp(s.jump)) {
        jpeg_destroy_decompress(&s.cinfo);
        return s.status;
    }
    s.status = decodeRows(&s, data, size, at_least_width, at_least_height, limits, rows);
    jpeg_destroy_decompress(&s.cinfo);
    return s.status;
}
