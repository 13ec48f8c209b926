// Plays arbitrary bytes as compiled drawings. Odd first bytes wrap the rest in a well-formed
// header (the next byte counts the operands) so that most inputs reach the interpreters; even
// ones are played as they are. No input may crash, trip a sanitizer, read outside the input or
// leave the context's Cairo state in error.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "graphics/context_record.h"
#include "graphics/drawing.h"
#include "graphics/graphics.h"

namespace {

void Put32(std::vector<uint8_t> *out, uint32_t word) {
  for (int i = 0; i < 4; i++) out->push_back(uint8_t(word >> (8 * i)));
}

std::vector<uint8_t> Wrap(const uint8_t *data, size_t size) {
  std::vector<uint8_t> out = {'Z', 'T', 'D', 0};
  float side = 32;
  uint32_t word;
  memcpy(&word, &side, 4);
  Put32(&out, word);
  Put32(&out, word);
  size_t operands = size == 0 ? 0 : data[0];
  if (size > 0) {
    data++;
    size--;
  }
  if (operands * 4 > size) operands = size / 4;
  Put32(&out, uint32_t(operands));
  out.insert(out.end(), data, data + operands * 4);
  Put32(&out, uint32_t(size - operands * 4));
  out.insert(out.end(), data + operands * 4, data + size);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool started = QdGInitialize();
  (void)started;
  if (size == 0 || size > 8192) return 0;
  // Copied so that the sanitizer sees every read past the end of the drawing.
  std::vector<uint8_t> bytes =
      (data[0] & 1) != 0 ? Wrap(data + 1, size - 1) : std::vector<uint8_t>(data + 1, data + size);
  QdGContextRef ctx;
  if (!QdGContextCreate(32, 32, true, &ctx)) return 0;
  QdGPaintRef current;
  if (!QdGSolidPaintCreate(0, 0.5f, 1, 1, &current)) current = nullptr;
  QdGContextPlaybackRectOfDrawing(ctx, bytes.data(), bytes.size(), {{0, 0}, {32, 32}},
                                  {{0, 0}, {32, 32}}, current);
  cairo_status_t status = QdGContextGetCairoStatus(ctx);
  if (status != CAIRO_STATUS_SUCCESS) {
    fprintf(stderr, "Cairo error \"%s\" after playback\n", cairo_status_to_string(status));
    abort();
  }
  QdGPaintRelease(current);
  QdGContextRelease(ctx);
  return 0;
}
