// Stored run-length records built from arbitrary bytes: a small header picks the size, the
// colour count and how the rest splits into the data, the mask, the planes and the colours.
// No record may crash or trip a sanitizer; what decompresses compresses and decompresses again
// to the same pixels.
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "fuzz/image_fuzz_support.h"

namespace {

struct Reader {
  const uint8_t *at;
  size_t left;
  uint32_t byte() {
    if (left == 0) return 0;
    --left;
    return *at++;
  }
  uint32_t u16() { return byte() << 8 | byte(); }
  // A block of at most the given length, kept alive in the owner.
  uint8_t *block(uint32_t length, uint32_t *r_size, std::vector<std::vector<uint8_t>> &owner) {
    length = uint32_t(length < left ? length : left);
    owner.emplace_back(at, at + length);
    at += length, left -= length;
    *r_size = length;
    return length == 0 ? nullptr : owner.back().data();
  }
};

void Check(const QdImageBitmap *bitmap) {
  QdImageCompressedBitmap *again;
  if (!QdImageBitmapCompressRle(bitmap, &again)) abort();
  QdImageBitmap *back;
  if (!QdImageBitmapDecompressRle(again, &back)) abort();
  for (uint32_t y = 0; y < bitmap->height; ++y)
    if (memcmp(QdImageBitmapRow(bitmap, y), QdImageBitmapRow(back, y), bitmap->width * 4) != 0)
      abort();
  QdImageBitmapDestroy(back);
  QdImageCompressedBitmapDestroy(again);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  qd_image_fuzz::Start();
  Reader in = {data, size};
  std::vector<std::vector<uint8_t>> owner;
  QdImageCompressedBitmap record = {};
  record.width = in.byte() + 1;
  record.height = in.byte() + 1;
  uint32_t count = in.byte() + (in.byte() & 1 ? 256 : 0);
  record.colorCount = count;
  record.depth = count == 0 ? 32 : 8;
  std::vector<QdColor> colors(count + 1);
  for (QdColor &color : colors) color = {uint16_t(in.u16()), uint16_t(in.u16()), uint16_t(in.u16())};
  record.colors = count == 0 || in.byte() == 0 ? nullptr : colors.data();
  record.data = in.block(in.u16(), &record.dataSize, owner);
  record.mask = in.block(in.u16(), &record.maskSize, owner);
  std::vector<uint8_t *> planes(count);
  std::vector<uint32_t> plane_sizes(count);
  if (count >= 1 && count <= 8) {
    for (uint32_t i = 0; i < count; ++i) planes[i] = in.block(in.u16(), &plane_sizes[i], owner);
    record.planes = planes.data();
    record.planeSizes = plane_sizes.data();
  }
  QdImageBitmap *bitmap;
  if (QdImageBitmapDecompressRle(&record, &bitmap)) {
    Check(bitmap);
    QdImageBitmapDestroy(bitmap);
  }
  return 0;
}
