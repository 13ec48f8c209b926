// Image values: an interned reference to one image representation, made from a file, a file
// of the module's resources, encoded bytes or raw pixels, and never decoded when made.
#pragma once

#include "vm/canvas/canvas_image_services.h"
#include "vm/canvas/canvas_values.h"

// The largest pixel block an image is made with or gives out, in bytes.
constexpr uint64_t kQdCanvasImageMaxPixelBytes = uint64_t(1) << 31;

extern "C" {

QD_EXPORT void QdCanvasImageMakeWithPath(QdStringRef path, QdValueRef *r_image);
QD_EXPORT void QdCanvasImageMakeWithResourceFile(QdStringRef path, QdValueRef *r_image);
QD_EXPORT void QdCanvasImageMakeWithData(QdDataRef data, QdValueRef *r_image);
QD_EXPORT void QdCanvasImageMakeWithPixels(int32_t width, int32_t height, QdDataRef pixels,
                                           QdValueRef *r_image);
QD_EXPORT void QdCanvasImageMakeWithPixelsInFormat(int32_t width, int32_t height, QdDataRef pixels,
                                                   int32_t format, QdValueRef *r_image);
QD_EXPORT void QdCanvasImageMakeWithPixelsWithSizeAsList(QdProperListRef size, QdDataRef pixels,
                                                         QdValueRef *r_image);
QD_EXPORT void QdCanvasImageGetWidth(QdValueRef image, uint32_t *r_width);
QD_EXPORT void QdCanvasImageGetHeight(QdValueRef image, uint32_t *r_height);
QD_EXPORT void QdCanvasImageGetMetadata(QdValueRef image, QdArrayRef *r_metadata);
QD_EXPORT void QdCanvasImageGetDensity(QdValueRef image, double *r_density);
QD_EXPORT void QdCanvasImageGetPixels(QdValueRef image, QdDataRef *r_pixels);

QD_EXPORT bool QdCanvasImageCreateWithImageRep(QdCanvasImageRep *rep, QdValueRef *r_image);

}  // extern "C"

QdCanvasImageRep *QdCanvasImageGetImageRep(QdValueRef image);

// The folder and the path joined with exactly one "/" between them (the path's leading "/"
// characters dropped, none added after a folder that ends with one); an empty side gives the
// other alone.
bool QdCanvasJoinResourcePath(QdStringRef folder, QdStringRef path, QdStringRef *r_path);
