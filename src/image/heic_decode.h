// HEIC: HEVC pictures through libheif and libde265, two LGPL DLLs beside the program that are loaded
// the first time a HEIC file is decoded (nothing imports them at start). Without them a HEIC file is
// a failed load and everything else goes on as before. Our container check has passed the file
// before libheif sees it, and libheif is held to the size that check found.
#pragma once
#include <cstddef>
#include <cstdint>

#include "image/codec_glue.h"
#include "image/heif_container.h"

// Writes the upright picture through `rows`, premultiplied: libheif applies irot and imir itself,
// once (its EXIF is never applied). GLUE_FAILED when the DLLs are missing or the library fails.
int decodeHevcPicture(const uint8_t* data, size_t size, const HeifPicture& picture, const GlueRows& rows);

// Whether libheif.dll and libde265.dll were found beside the program and load (loads them once).
bool heicLibraryLoaded();
