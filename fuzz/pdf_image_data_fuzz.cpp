// Arbitrary bytes as the JPEG or PNG data a printed image hands the PDF writer (the first byte
// picks which): no input may crash or trip a sanitizer, and what decodes carries its bytes.
#include <cairo.h>
#include <stdint.h>
#include <string.h>

#include "engine/print/pdf_paints.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 2 || size > (1u << 20)) return 0;
  const uint32_t type = (data[0] & 1) != 0 ? kQdPrintImageJpeg : kQdPrintImagePng;
  QdPrintLibraryImage image = {type, 0, 16, 16, data + 1, uint32_t(size - 1)};
  cairo_surface_t *surface = QdPdfEncodedPixelsCreate(image);
  if (surface == nullptr) return 0;
  const unsigned char *kept = nullptr;
  unsigned long length = 0;
  cairo_surface_get_mime_data(
      surface, type == kQdPrintImageJpeg ? CAIRO_MIME_TYPE_JPEG : CAIRO_MIME_TYPE_PNG, &kept,
      &length);
  if (kept != nullptr && (length != size - 1 || memcmp(kept, data + 1, length) != 0))
    __builtin_trap();
  cairo_surface_destroy(surface);
  return 0;
}
