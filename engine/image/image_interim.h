// The stored-picture forms and file names the representations and the image control lean on:
// decompressing a run-length record, choosing the stored form of a bitmap, importing a stream
// and finding the representation of a file name. Plain definitions stand here; the library's
// run-length, import and density-variant code replaces them where it is linked.
#pragma once

#include <cstdint>

#include "engine/image/image_frame.h"
#include "engine/stack/stack.h"

class QdImageRep;

bool QdImageBitmapDecompressRle(const QdImageCompressedBitmap *record, QdImageBitmap **r_bitmap);
bool QdImageBitmapCompress(const QdImageBitmap *bitmap, bool dither,
                           QdImageCompressedBitmap **r_record);
// One of r_record and r_bitmap is set; r_name, when not null, a new reference or null.
bool QdImageImportStream(QdFileHandle *stream, QdFileHandle *mask_stream, QdPoint *r_hot_spot,
                         QdStringRef *r_name, QdImageCompressedBitmap **r_record,
                         QdImageBitmap **r_bitmap);
bool QdImageRepCreateForFileName(QdStringRef name, QdStack *stack, QdImageRep **r_rep);
bool QdImageBitmapEncodePngData(const QdImageBitmap *bitmap, QdDataRef *r_data);
