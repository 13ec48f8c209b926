// Gradient and pattern sources of the PDF writer, matching the engine's raster gradients: the
// repeat count, mirror and wrap flags become repeated stops and Cairo's extend modes.
#include "engine/print/pdf_paints.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
// jpeglib.h needs the standard headers before it.
#include <jpeglib.h>
#include <jerror.h>

#include <algorithm>
#include <csetjmp>

namespace {

// The largest picture the document takes from stored bytes, checked before anything the size
// asks for is allocated: the sides and pixels the image library accepts, and the memory the
// JPEG decoder may use for a progressive picture.
constexpr uint32_t kMaxSide = 32767;
// 134217728 pixels: 16384 by 8192 just fits, while two sides of 32767 pass the side limit and fail
// this one.
constexpr uint64_t kMaxPixels = uint64_t(1) << 27;
constexpr long kMaxDecoderBytes = long(1) << 29;
// A progressive picture of more scans than this is refused rather than decoded for minutes.
constexpr int kMaxScans = 1000;

// The sides are tested before the product, and all in 64 bits, so the multiplication cannot
// overflow.
bool SizeAllowed(uint64_t width, uint64_t height) {
  return width != 0 && height != 0 && width <= kMaxSide && height <= kMaxSide &&
         width * height <= kMaxPixels;
}

// The base must stay the first member, because the error handler casts libjpeg's pointer to it
// back to the whole struct.
struct JpegErrors {
  jpeg_error_mgr base;
  jmp_buf jump;
};

// libjpeg requires this handler not to return; control lands in the setjmp branch of
// DecodeJpegInto.
void JumpOnJpegError(j_common_ptr info) {
  longjmp(reinterpret_cast<JpegErrors *>(info->err)->jump, 1);
}

// Replaces libjpeg's default, which prints to stderr.
void IgnoreJpegMessage(j_common_ptr) {}

// libjpeg calls this as decoding progresses. Raising an error from it takes the same jump as a
// broken file, so scan 1001 ends the decode. The error code is never shown.
void LimitScans(j_common_ptr info) {
  if (info->is_decompressor &&
      reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxScans)
    ERREXIT(info, JERR_NOT_COMPILED);
}

// Decodes into an RGB24 surface made beforehand, so no object of the decoder's frame is left to
// clean up when libjpeg jumps out on an error. Fills r_surface only on success.
bool DecodeJpegInto(const unsigned char *bytes, unsigned long length, JpegErrors &errors,
                    jpeg_decompress_struct &info, cairo_surface_t **r_surface) {
  // Both are assigned after setjmp and read after the jump; without volatile their values there
  // would be indeterminate.
  cairo_surface_t *volatile surface = nullptr;
  JSAMPLE *volatile row = nullptr;
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = JumpOnJpegError;
  errors.base.output_message = IgnoreJpegMessage;
  // Set before the decoder is created, since every later libjpeg call may jump here. Whatever was
  // not yet allocated is still null.
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    free(row);
    if (surface != nullptr) cairo_surface_destroy(surface);
    return false;
  }
  jpeg_create_decompress(&info);
  // Creating the decoder clears the struct and makes its memory manager, so this limit and the
  // progress hook have to follow it.
  info.mem->max_memory_to_use = kMaxDecoderBytes;
  jpeg_progress_mgr progress = {};
  progress.progress_monitor = LimitScans;
  info.progress = &progress;
  jpeg_mem_src(&info, bytes, length);
  jpeg_read_header(&info, TRUE);
  // Grey and YCbCr files are converted to three channels; a colour space libjpeg cannot convert
  // raises an error and so returns false.
  info.out_color_space = JCS_RGB;
  // Works out the output size without starting the decoder, so the check below comes before its
  // large allocations.
  jpeg_calc_output_dimensions(&info);
  if (!SizeAllowed(info.output_width, info.output_height)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_start_decompress(&info);
  if (info.output_components != 3) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(info.output_width),
                                       int(info.output_height));
  row = static_cast<JSAMPLE *>(malloc(size_t(info.output_width) * 3));
  // Either allocation may have failed alone; freeing null and destroying Cairo's error surface are
  // both harmless.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS || row == nullptr) {
    jpeg_destroy_decompress(&info);
    free(row);
    cairo_surface_destroy(surface);
    return false;
  }
  unsigned char *pixels = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[1] = {row};
    // Taken before the read, which advances output_scanline to the next row.
    uint32_t *out = reinterpret_cast<uint32_t *>(pixels + size_t(info.output_scanline) * stride);
    jpeg_read_scanlines(&info, rows, 1);
    // Each pixel is one native 32-bit word: red 0x10, green 0x20, blue 0x30 gives 0xFF102030.
    for (uint32_t x = 0; x < info.output_width; ++x)
      out[x] =
          0xFF000000u | uint32_t(row[3 * x]) << 16 | uint32_t(row[3 * x + 1]) << 8 | row[3 * x + 2];
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  free(row);
  // Cairo must be told that the pixels were written behind its back.
  cairo_surface_mark_dirty(surface);
  *r_surface = surface;
  return true;
}

struct PngReader {
  const unsigned char *bytes;
  uint32_t left;
};

// A request past the end copies nothing and fails, so a truncated file gives an error surface.
cairo_status_t ReadPngBytes(void *closure, unsigned char *data, unsigned int length) {
  auto *reader = static_cast<PngReader *>(closure);
  if (length > reader->left) return CAIRO_STATUS_READ_ERROR;
  memcpy(data, reader->bytes, length);
  reader->bytes += length;
  reader->left -= length;
  return CAIRO_STATUS_SUCCESS;
}

void AddStop(cairo_pattern_t *pattern, const QdPrintLibraryStop &stop, double offset) {
  cairo_pattern_add_color_stop_rgba(pattern, offset, stop.red, stop.green, stop.blue, stop.alpha);
}

}  // namespace

cairo_pattern_t *QdPdfGradientCreate(const QdPrintLibraryPaint &paint) {
  if (paint.stopCount == 0 || paint.stops == nullptr) return nullptr;
  cairo_pattern_t *pattern = nullptr;
  // The line runs from 0 to 1 on the x axis and the circle has radius 1 at the origin; the paint's
  // transform places them later.
  if (paint.gradientKind == kQdPrintGradientLinear)
    pattern = cairo_pattern_create_linear(0, 0, 1, 0);
  else if (paint.gradientKind == kQdPrintGradientRadial)
    pattern = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
  else
    return nullptr;
  // A repeat of 0 counts as 1, which also keeps the division below valid.
  uint32_t segments = std::max<uint32_t>(1, paint.repeat);
  for (uint32_t k = 0; k < segments; ++k) {
    // Odd segments read the stops backwards so their offsets still ascend. With repeat 2,
    // mirrored, stops at 0 and 0.25 land at 0 and 0.125, then at 0.875 and 1.
    bool reversed = paint.mirror && k % 2 == 1;
    for (uint32_t i = 0; i < paint.stopCount; ++i) {
      const QdPrintLibraryStop &stop = paint.stops[reversed ? paint.stopCount - 1 - i : i];
      double offset = std::clamp(reversed ? 1 - stop.offset : stop.offset, 0.0, 1.0);
      AddStop(pattern, stop, (k + offset) / segments);
    }
  }
  cairo_extend_t extend = !paint.wrap    ? CAIRO_EXTEND_PAD
                          : paint.mirror ? CAIRO_EXTEND_REFLECT
                                         : CAIRO_EXTEND_REPEAT;
  cairo_pattern_set_extend(pattern, extend);
  return pattern;
}

cairo_surface_t *QdPdfPixelsCreate(const QdPrintLibraryImage &image) {
  // Widened so a huge width cannot wrap before it is checked. An image of 100 by 50 needs 20000
  // bytes; extra data is accepted.
  uint64_t rowBytes = uint64_t(image.width) * 4;
  if (image.width == 0 || image.height == 0 || image.data == nullptr || image.width > 32767 ||
      image.height > 32767 || rowBytes * image.height > image.dataSize)
    return nullptr;
  // RGB24 ignores the top byte of each pixel, while Cairo reads ARGB32 as premultiplied.
  cairo_format_t format =
      image.type == kQdPrintImageOpaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
  cairo_surface_t *pixels = cairo_image_surface_create_for_data(
      static_cast<unsigned char *>(const_cast<void *>(image.data)), format, int(image.width),
      int(image.height), int(rowBytes));
  if (cairo_surface_status(pixels) == CAIRO_STATUS_SUCCESS) return pixels;
  cairo_surface_destroy(pixels);
  return nullptr;
}

cairo_surface_t *QdPdfEncodedPixelsCreate(const QdPrintLibraryImage &image) {
  if (image.data == nullptr || image.dataSize == 0) return nullptr;
  const auto *bytes = static_cast<const unsigned char *>(image.data);
  cairo_surface_t *surface = nullptr;
  const char *mime = nullptr;
  if (image.type == kQdPrintImageJpeg) {
    JpegErrors errors;
    jpeg_decompress_struct info;
    if (!DecodeJpegInto(bytes, image.dataSize, errors, info, &surface)) return nullptr;
    mime = CAIRO_MIME_TYPE_JPEG;
  } else if (image.type == kQdPrintImagePng) {
    // The header chunk's width and height, at bytes 16 and 20, before Cairo makes the surface.
    if (image.dataSize < 24) return nullptr;
    // PNG stores numbers high byte first: 0, 0, 1, 0 reads as 256. Reading at 20 touches byte 23,
    // hence the minimum of 24.
    auto be32 = [bytes](uint32_t at) {
      return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 |
             uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
    };
    if (!SizeAllowed(be32(16), be32(20))) return nullptr;
    PngReader reader = {bytes, image.dataSize};
    surface = cairo_image_surface_create_from_png_stream(ReadPngBytes, &reader);
    mime = CAIRO_MIME_TYPE_PNG;
  } else {
    return nullptr;
  }
  // Cairo reports a failed PNG decode through an error surface, not a null pointer.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  // The surface keeps its own copy of the bytes for the document to embed.
  void *copy = malloc(image.dataSize);
  // Failing to attach the file's bytes is not fatal: the decoded pixels are still returned. Once
  // attached, the copy belongs to the surface, which releases it with free.
  if (copy != nullptr) {
    memcpy(copy, bytes, image.dataSize);
    if (cairo_surface_set_mime_data(surface, mime, static_cast<unsigned char *>(copy),
                                    image.dataSize, free, copy) != CAIRO_STATUS_SUCCESS)
      free(copy);
  }
  return surface;
}

cairo_pattern_t *QdPdfPatternCreate(const QdPrintLibraryPaint &paint, cairo_surface_t **r_pixels) {
  cairo_surface_t *pixels = QdPdfPixelsCreate(paint.patternImage);
  *r_pixels = pixels;
  if (pixels == nullptr) return nullptr;
  // The pattern takes its own reference, so destroying it does not release the caller's surface in
  // r_pixels.
  cairo_pattern_t *pattern = cairo_pattern_create_for_surface(pixels);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
  cairo_pattern_set_filter(pattern, paint.patternSmooth ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
  return pattern;
}

cairo_matrix_t QdPdfMatrix(const QdPrintLibraryTransform &outer,
                           const QdPrintLibraryTransform &inner) {
  // Cairo's argument order is xx, yx, xy, yy. If inner doubles and outer moves by 10, x = 3
  // becomes 16.
  cairo_matrix_t a, b, product;
  cairo_matrix_init(&a, outer.xx, outer.yx, outer.xy, outer.yy, outer.x0, outer.y0);
  cairo_matrix_init(&b, inner.xx, inner.yx, inner.xy, inner.yy, inner.x0, inner.y0);
  // Cairo's product applies its first matrix first.
  cairo_matrix_multiply(&product, &b, &a);
  return product;
}
