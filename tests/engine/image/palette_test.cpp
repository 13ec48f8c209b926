// Quantisation and the GIF writer: median cut's order and cut rule, nearest colours, dithering
// of colour and alpha, alpha flattening, masks, the colour list, and the bytes of a written GIF.
// A plain, slow reading of the median cut and of the mapping checks the fast ones on pictures
// of many colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/script/script.h"
#include "tests/engine/image/image_fixture.h"

// Under the address sanitiser no single block may pass 4 MB, and a refused one comes back as a
// failure: a picture whose median cut needs more then shows what the quantiser does when its
// memory cannot be had. The other pictures here need far less.
extern "C" const char *__asan_default_options() {
  return "allocator_may_return_null=1:max_allocation_size_mb=4";
}

namespace {

using qd_image_test::Bitmap;
using qd_image_test::Decoded;
using qd_image_test::Encoded;

// Owns the indexed bitmap that a quantising call writes through &bitmap, so an ASSERT that leaves
// a test early still frees it. Copying one would make two owners destroy the same bitmap, so it is
// only used as a local in place.
struct Indexed {
  QdImageIndexedBitmap *bitmap = nullptr;
  ~Indexed() { QdImageIndexedBitmapDestroy(bitmap); }
  QdImageIndexedBitmap *operator->() const { return bitmap; }
  // Counts over width * height consecutive indices, which relies on rows lying one after another
  // without padding.
  uint32_t count(uint8_t index) const {
    uint32_t n = 0;
    for (uint32_t i = 0; i < bitmap->width * bitmap->height; ++i) n += bitmap->indices[i] == index;
    return n;
  }
};

// Packs the high byte of each 16-bit channel as 0xRRGGBB and drops the low bytes: {0x12FF, 0x3400,
// 0x56AA} gives 0x123456.
uint32_t Rgb(const QdColor &c) {
  return uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | uint32_t(c.blue >> 8);
}

TEST(ImagePalette, FewerColoursThanWantedAreKeptSortedThenBlack) {
  std::vector<uint32_t> pixels;
  // Counts down without the unsigned index running below zero in the body: the first pixel has i =
  // 9, red 180 and blue 0, the last has i = 0, red 0 and blue 180.
  for (uint32_t i = 10; i-- > 0;) pixels.push_back(0xFF000000u | (i * 20) << 16 | (9 - i) * 20);
  Bitmap bitmap(10, 3, pixels);
  QdImagePaletteSettings settings = {kQdImagePaletteOptimal, nullptr, 256};
  Indexed indexed;
  ASSERT_TRUE(QdImageBitmapQuantize(bitmap.bitmap, settings, false, false, &indexed.bitmap));
  ASSERT_EQ(indexed->colorCount, 256u);
  // Blue is most significant: blue 0 (red 180) first, blue 180 (red 0) last.
  for (uint32_t i = 0; i < 10; ++i)
    EXPECT_EQ(Rgb(indexed->colors[i]), (180 - i * 20) << 16 | i * 20);
  // The palette keeps the length asked for even though only ten colours were found, so the unused
  // tail has to be defined.
  for (uint32_t i = 10; i < 256; ++i) EXPECT_EQ(Rgb(indexed->colors[i]), 0u);
  EXPECT_EQ(indexed->indices[0], 0);
  EXPECT_EQ(indexed->indices[9], 9);
}

// Of the two entries allowed, the transparent one takes the second, which leaves a single entry
// for two blues that differ by one. Both therefore map to index 0, and colorCount includes the
// transparent entry.
TEST(ImagePalette, KeptTransparencyTakesAWhiteEntryAfterThePalette) {
  Bitmap bitmap(4, 1, {0, 0xFF336699, 0xFF336698, 0});
  QdImagePaletteSettings settings = {kQdImagePaletteOptimal, nullptr, 2};
  Indexed indexed;
  ASSERT_TRUE(QdImageBitmapQuantize(bitmap.bitmap, settings, false, true, &indexed.bitmap));
  ASSERT_EQ(indexed->colorCount, 2u);
  EXPECT_EQ(indexed->transparentIndex, 1u);
  EXPECT_EQ(Rgb(indexed->colors[1]), 0xFFFFFFu);
  EXPECT_EQ(std::vector<uint8_t>(indexed->indices, indexed->indices + 4),
            (std::vector<uint8_t>{1, 0, 0, 1}));
}

TEST(ImagePalette, MedianCutCutsByTheMedianAndListsFinishedBoxesNewestFirst) {
  // Reds 0, 10, 200: the median 10 lies nearer the low end, so the cut is (200 + 10) / 2 and
  // the single colour 200 finishes first; the split box is moved in front of it at the end.
  // Reds 0, 190, 200: the median lies nearer the high end, the cut is (190 + 0) / 2.
  struct Case {
    std::vector<uint32_t> reds;
    uint32_t first, second;
  } cases[] = {{{0, 10, 200}, 5, 200}, {{0, 190, 200}, 195, 0}};
  for (const Case &c : cases) {
    std::vector<uint32_t> pixels;
    for (uint32_t red : c.reds) pixels.push_back(0xFF000000u | red << 16);
    Bitmap bitmap(3, 1, pixels);
    // A null palette asks the function to allocate one, which the test then frees with
    // QdMemoryDeallocate. A pointer that is not null is used as the destination instead.
    QdColor *palette = nullptr;
    ASSERT_TRUE(QdImageBitmapMedianCut(bitmap.bitmap, 2, &palette));
    EXPECT_EQ(palette[0].red >> 8, c.first);
    EXPECT_EQ(palette[1].red >> 8, c.second);
    QdMemoryDeallocate(palette);
  }
}

TEST(ImagePalette, MedianCutGivesExactlyTheWantedCount) {
  std::vector<uint32_t> pixels;
  // Multiplying by an odd constant is one-to-one in the low 24 bits, so the 4096 pixels have 4096
  // different colours, far more than the 16 entries wanted, and boxes really must be cut.
  for (uint32_t i = 0; i < 4096; ++i) pixels.push_back(0xFF000000u | (i * 2654435761u & 0xFFFFFF));
  Bitmap bitmap(64, 64, pixels);
  QdColor palette[16];
  QdColor *x_palette = palette;
  ASSERT_TRUE(QdImageBitmapMedianCut(bitmap.bitmap, 16, &x_palette));
  EXPECT_EQ(x_palette, palette);  // the caller's palette is filled
  uint32_t distinct = 0;
  for (uint32_t i = 0; i < 16; ++i) {
    bool seen = false;
    for (uint32_t j = 0; j < i; ++j) seen |= Rgb(palette[i]) == Rgb(palette[j]);
    distinct += !seen;
  }
  // An entry is counted only if no earlier one equals it, so this bound lets a single entry
  // repeat.
  EXPECT_GE(distinct, 15u);
}

TEST(ImagePalette, QuantisingFailsWhenItsMemoryCannotBeHad) {
#if !defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the allocation limit is set through the address sanitiser";
#else
  // 65536 × 64 pixels over one row of 65536 colours (a stride of 0): the colours fill most of
  // the 32768 cells of 8 × 8 × 8, and the cut's room for their pieces needs a block of about
  // 10 MB, while the picture takes 256 KB.
  std::vector<uint32_t> row(65536);
  for (uint32_t x = 0; x < 65536; ++x) row[x] = 0xFF000000u | (x * 2654435761u & 0xFFFFFF);
  // The stride of 0 makes every row read the same 256 KB vector, so a huge picture costs little
  // memory. The pixels belong to the vector, so this bitmap is never handed to
  // QdImageBitmapDestroy.
  QdImageBitmap huge = {65536, 64, 0, row.data(), false, false};
  QdColor palette[256];
  // Fills the palette with a recognisable colour, so that a partial result written before the
  // failure would show up in the check below.
  for (QdColor &entry : palette) entry = {0x1111, 0x2222, 0x3333};
  QdColor *x_palette = palette;
  EXPECT_FALSE(QdImageBitmapMedianCut(&huge, 256, &x_palette));
  EXPECT_TRUE(QdErrorIsPending());
  QdErrorReset();
  EXPECT_EQ(x_palette, palette);
  for (const QdColor &entry : palette) EXPECT_EQ(Rgb(entry), 0x112233u);  // left as it was
  QdColor *allocated = nullptr;
  EXPECT_FALSE(QdImageBitmapMedianCut(&huge, 256, &allocated));
  EXPECT_EQ(allocated, nullptr);
  // Clears the pending error after each refused call, so that the next call starts without one and
  // none is left behind for later tests.
  QdErrorReset();
  QdImagePaletteSettings settings = {kQdImagePaletteOptimal, nullptr, 256};
  QdImageIndexedBitmap *indexed = nullptr;
  EXPECT_FALSE(QdImageBitmapQuantize(&huge, settings, true, false, &indexed));
  EXPECT_EQ(indexed, nullptr);
  QdErrorReset();
#endif
}

// The median cut read step by step: unique colours, boxes queued by priority, cuts at the
// median's side, finished boxes newest first, and weighted means.
namespace plain {

// One distinct colour as red, green and blue from 0 to 255, with n the number of pixels that have
// it. The medians and means below are weighted by n.
struct Entry {
  uint32_t c[3];
  uint32_t n;
};

// A box of colours with the tight bounds of its entries. The bounds start inverted, so the first
// entry measured sets both ends. volume is the number of colours the bounds could hold, from 1 for
// a single colour up to 256 * 256 * 256.
struct Box {
  std::vector<Entry> entries;
  uint32_t count = 0, offset = 0, axis = 0, volume = 1;
  uint32_t lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
};

// Adds to count and multiplies volume, so it must run once on a new box, after its entries are in.
// The box needs at least one entry, or the inverted bounds would make hi - lo wrap around.
void Measure(Box &box) {
  for (const Entry &e : box.entries) {
    box.count += e.n;
    for (int c = 0; c < 3; ++c)
      box.lo[c] = std::min(box.lo[c], e.c[c]), box.hi[c] = std::max(box.hi[c], e.c[c]);
  }
  uint32_t largest = 0;
  for (uint32_t c = 0; c < 3; ++c) {
    // The comparison is strict, so equal extents keep the earlier channel: red before green before
    // blue. This choice decides where the box is cut and so must match the tested code.
    if (box.hi[c] - box.lo[c] > largest) largest = box.hi[c] - box.lo[c], box.axis = c;
    box.volume *= box.hi[c] - box.lo[c] + 1;
  }
}

// Scales the box's pixels to 0..255 against the larger count of the pair, then weighs them by
// volume. For counts 100 and 50 with volumes of 1000 the results are 255 * 1000 >> 8 = 996 and 127
// * 1000 >> 8 = 496. The 64-bit step keeps count * 255 from overflowing, and the largest product,
// 255 * 2^24, still fits in 32 bits.
uint32_t Priority(const Box &box, uint32_t larger) {
  return uint32_t(uint32_t(uint64_t(box.count) * 255 / larger) * box.volume) >> 8;
}

void Queue(std::vector<Box> &split, std::vector<Box> &finished, Box box) {
  // A volume of 1 means all the box's pixels share one colour, so it cannot be cut again. It goes
  // to the front of the finished list and never enters the queue.
  if (box.volume == 1) {
    finished.insert(finished.begin(), box);
    return;
  }
  // A priority only has meaning within a pair, since its scale is the larger of the two counts.
  // The place is therefore found by walking from the front instead of sorting by a stored key.
  auto at = split.begin();
  while (at != split.end()) {
    uint32_t larger = std::max(at->count, box.count);
    // Stops at the first box that is not strictly higher, so a new box goes in front of those it
    // ties with.
    if (!(Priority(*at, larger) > Priority(box, larger))) break;
    ++at;
  }
  split.insert(at, box);
}

// Returns exactly wanted entries as 0xRRGGBB. It favours clarity over speed and is the reference
// for QdImageBitmapMedianCut, down to the order of the entries.
std::vector<uint32_t> MedianCut(const std::vector<uint32_t> &pixels, uint32_t wanted) {
  // Each key holds blue in the top byte and red in the lowest, so 0xFF123456 becomes 0x563412 and
  // sorting puts blue first. Fully clear pixels are left out and have no say in the palette.
  std::vector<uint32_t> keys;
  for (uint32_t p : pixels)
    if (p >> 24 != 0) keys.push_back((p >> 16 & 0xFF) | (p >> 8 & 0xFF) << 8 | (p & 0xFF) << 16);
  std::sort(keys.begin(), keys.end());
  Box first;
  for (size_t i = 0; i < keys.size(); ++i) {
    // Equal keys are neighbours after the sort, so comparing with the previous one is enough to
    // merge a colour's pixels into one weighted entry.
    if (i > 0 && keys[i] == keys[i - 1]) {
      first.entries.back().n++;
      continue;
    }
    first.entries.push_back({{keys[i] & 0xFF, keys[i] >> 8 & 0xFF, keys[i] >> 16}, 1});
  }
  std::vector<uint32_t> palette(wanted, 0);
  // With no more colours than entries nothing is averaged: the colours are listed exactly, in key
  // order, and the rest stays black.
  if (first.entries.size() <= wanted) {
    for (size_t i = 0; i < first.entries.size(); ++i) {
      const Entry &e = first.entries[i];
      palette[i] = e.c[0] << 16 | e.c[1] << 8 | e.c[2];
    }
    return palette;
  }
  Measure(first);
  std::vector<Box> split, finished;
  Queue(split, finished, first);
  // Counts finished and queued boxes together, and each cut turns one into two. As there are more
  // distinct colours than wanted here, the queue cannot run dry before the count is reached.
  uint32_t boxes = 1;
  while (boxes < wanted && !split.empty()) {
    // The box is copied out before the erase, which would otherwise leave a reference pointing at
    // a removed element.
    Box box = split.front();
    split.erase(split.begin());
    uint32_t a = box.axis;
    std::sort(box.entries.begin(), box.entries.end(),
              [a](const Entry &x, const Entry &y) { return x.c[a] < y.c[a]; });
    // Since 2 * offset is even, the offset cancels out and rank is (count - 1) / 2, the lower
    // median. With count 4 and offset 10 it is 23 / 2 - 10 = 1, so the median is the value of the
    // second pixel.
    uint32_t rank = (box.count + 2 * box.offset - 1) / 2 - box.offset, seen = 0, med = 0;
    // Walks pixels and not entries: an entry with many pixels covers many ranks, so the median
    // follows the population.
    for (const Entry &e : box.entries) {
      seen += e.n;
      if (seen > rank) {
        med = e.c[a];
        break;
      }
    }
    uint32_t lo = box.lo[a], hi = box.hi[a];
    // The cut lies halfway between the median and the farther end. It is at least lo and less than
    // hi, so neither half is empty, which Measure relies on. For lo 0, hi 1 and median 1 the cut
    // is 0 and the two colours part.
    uint32_t cut = hi - med < med - lo ? (med + lo) / 2 : (hi + med) / 2;
    Box lower, upper;
    for (const Entry &e : box.entries) (e.c[a] <= cut ? lower : upper).entries.push_back(e);
    Measure(lower);
    Measure(upper);
    // The offsets are set after measuring, because the upper one needs lower.count, and before
    // queueing, because Queue stores copies.
    lower.offset = box.offset;
    upper.offset = box.offset + lower.count;
    // The order matters: the upper box is queued second, so it comes in front of the lower one
    // when the two tie, or when both are already single colours.
    Queue(split, finished, lower);
    Queue(split, finished, upper);
    ++boxes;
  }
  // The queue runs from the highest priority down and each box is put in front, so the box with
  // the lowest priority becomes the first palette entry.
  for (Box &box : split) finished.insert(finished.begin(), box);
  for (size_t i = 0; i < finished.size() && i < wanted; ++i) {
    // The means round halves up by adding n / 2 first: one pixel each of red 0 and red 10 gives
    // (10 + 1) / 2 = 5. The sums are 64-bit because 255 times a large pixel count can pass 32
    // bits.
    uint64_t sum[3] = {};
    for (const Entry &e : finished[i].entries)
      for (int c = 0; c < 3; ++c) sum[c] += uint64_t(e.c[c]) * e.n;
    uint64_t n = finished[i].count;
    palette[i] = uint32_t((sum[0] + n / 2) / n) << 16 | uint32_t((sum[1] + n / 2) / n) << 8 |
                 uint32_t((sum[2] + n / 2) / n);
  }
  return palette;
}

// Serpentine Floyd-Steinberg with the whole palette searched for every pixel. With a
// transparent index, clear pixels take it and neither take nor pass on error.
std::vector<uint8_t> Dither(const std::vector<uint32_t> &pixels, uint32_t w, uint32_t h,
                            const QdColor *palette, uint32_t count, int32_t transparent = -1) {
  std::vector<uint8_t> out(pixels.size());
  // Each row of errors has a spare cell at both ends, and pixel x lives at x + 1. Shares pushed
  // past the left or right edge land there and are never read, which saves bounds checks.
  std::vector<int32_t> current(size_t(w + 2) * 3), next(size_t(w + 2) * 3);
  for (uint32_t y = 0; y < h; ++y) {
    bool forward = y % 2 == 0, last = y + 1 == h;
    // Even rows run left to right and odd rows right to left. dir points at the next pixel to be
    // visited, so the shares below are mirrored on odd rows.
    int32_t dir = forward ? 1 : -1;
    for (uint32_t i = 0; i < w; ++i) {
      int32_t x = forward ? int32_t(i) : int32_t(w - 1 - i);
      uint32_t p = pixels[size_t(y) * w + x], value[3];
      // The default of -1 turns this test off, and clear pixels are then dithered by their colour
      // bits like the rest. When it is on, the error already waiting for the pixel is dropped, so
      // nothing carries across a hole.
      if (transparent >= 0 && p >> 24 == 0) {
        out[size_t(y) * w + x] = uint8_t(transparent);
        continue;
      }
      for (int c = 0; c < 3; ++c)
        value[c] = uint32_t(
            std::clamp(int32_t(p >> (16 - 8 * c) & 0xFF) + current[(x + 1) * 3 + c], 0, 255));
      uint32_t index = QdPaletteFindNearest(0xFF000000u | value[0] << 16 | value[1] << 8 | value[2],
                                            palette, count);
      out[size_t(y) * w + x] = uint8_t(index);
      const uint32_t entry[3] = {uint32_t(palette[index].red >> 8),
                                 uint32_t(palette[index].green >> 8),
                                 uint32_t(palette[index].blue >> 8)};
      for (int c = 0; c < 3; ++c) {
        // The error is measured from the clamped value, so whatever clamping cut off is lost and
        // not passed on.
        int32_t e = int32_t(value[c]) - int32_t(entry[c]);
        // Each share is rounded by itself, and the division truncates toward zero, so the sum can
        // miss e. An error of 10 gives 4, 2, 3 and 1, which is 10, but -10 gives -3, -1, -2 and 0,
        // which is -6. The tested code has to round the same way to give the same indices.
        current[(x + dir + 1) * 3 + c] += (7 * e + 8) / 16;
        if (last) continue;
        next[(x - dir + 1) * 3 + c] += (3 * e + 8) / 16;
        next[(x + 1) * 3 + c] += (5 * e + 8) / 16;
        next[(x + dir + 1) * 3 + c] += (e + 8) / 16;
      }
    }
    // The errors gathered for the row below become the current ones. The old buffer must then be
    // cleared, spare cells included, because the shares are added to what is there.
    std::swap(current, next);
    std::fill(next.begin(), next.end(), 0);
  }
  return out;
}

}  // namespace plain

// Runs a test's body on the vector paths asked for, and gives back the widest afterwards.
class WideVectors {
 public:
  // The setting lives outside this object and acts on the calls made during its lifetime, so it
  // has to be a named local. The destructor always allows wide vectors and does not restore an
  // earlier setting, so these objects should not be nested.
  explicit WideVectors(bool allowed) { QdPaletteAllowWideVectors(allowed); }
  ~WideVectors() { QdPaletteAllowWideVectors(true); }
};

TEST(ImagePalette, MedianCutAndMappingAgreeWithAPlainReading) {
  // A width that is not a multiple of 4 leaves pixels past the last group of four in a row.
  const uint32_t w = 122, h = 90;
  std::vector<uint32_t> photo, noise, few, holes, edges, one, extremes, ramp;
  // Channel values on both sides of the boundaries of small colour cells, and at both ends.
  const uint32_t values[] = {0, 1, 7, 8, 15, 16, 31, 32, 127, 128, 239, 240, 247, 248, 254, 255};
  // A fixed seed and a simple linear congruential generator give the same pictures on every run.
  // The code takes its values from the upper bits, as the lowest bits of such a generator repeat
  // quickly.
  uint32_t seed = 7;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      seed = seed * 1103515245 + 12345;
      uint32_t n = seed >> 27;
      uint32_t r = (x * 255 / w + n) & 0xFF, g = (y * 255 / h + n) & 0xFF,
               b = ((x + y) * 255 / (w + h) + (n >> 1)) & 0xFF;
      photo.push_back(0xFF000000u | r << 16 | g << 8 | b);
      noise.push_back(0xFF000000u | (seed >> 8 & 0xFFFFFF));
      // At most 200 different colours, so asking for 256 or 255 entries lists them exactly, while
      // the smaller counts have to cut.
      few.push_back(0xFF000000u | ((seed >> 20) % 200) * 0x010305u);
      // About one pixel in eight is fully clear and the others copy the photo, so this must come
      // after the photo's own pixel is added.
      holes.push_back((seed >> 29) == 0 ? 0 : photo.back());
      // Each channel takes four bits of the seed as an index from 0 to 15, exactly the range of
      // the table above.
      edges.push_back(0xFF000000u | values[seed >> 28] << 16 | values[seed >> 24 & 15] << 8 |
                      values[seed >> 20 & 15]);
      one.push_back(0xFFFFFFFFu);
      extremes.push_back(seed >> 31 ? 0xFFFFFFFFu : 0xFF000000u);
      // x + y reaches at most 121 + 89 = 210, so the modulo never wraps and there are 211 greys.
      ramp.push_back(0xFF000000u | (x + y) % 256 * 0x010101u);
    }
  struct Case {
    const char *name;
    const std::vector<uint32_t> &pixels;
  } const pictures[] = {{"photo", photo},       {"noise", noise}, {"few", few},
                        {"holes", holes},       {"edges", edges}, {"one", one},
                        {"extremes", extremes}, {"ramp", ramp}};
  // Both the widest vector paths and those of processors without AVX2.
  for (bool wide : {true, false}) {
    WideVectors vectors(wide);
    for (const Case &picture : pictures)
      // The ramp's 211 greys lie in 27 cells of 8 × 8 × 8 colours: fewer than 64, yet more
      // colours than 64.
      for (uint32_t wanted : {256u, 255u, 64u, 16u, 7u, 2u}) {
        SCOPED_TRACE(std::string(picture.name) + " " + std::to_string(wanted) +
                     (wide ? " wide" : " narrow"));
        Bitmap bitmap(w, h, picture.pixels);
        QdColor *palette = nullptr;
        ASSERT_TRUE(QdImageBitmapMedianCut(bitmap.bitmap, wanted, &palette));
        std::vector<uint32_t> ours(wanted);
        for (uint32_t i = 0; i < wanted; ++i) ours[i] = Rgb(palette[i]);
        // Compares the entries in order as well as by value, so a different queueing rule fails
        // even when the set of colours is the same.
        EXPECT_EQ(ours, plain::MedianCut(picture.pixels, wanted));
        Indexed mapped, dithered;
        ASSERT_TRUE(QdImageBitmapQuantizeToPalette(bitmap.bitmap, palette, wanted, false, false,
                                                   &mapped.bitmap));
        ASSERT_TRUE(QdImageBitmapQuantizeToPalette(bitmap.bitmap, palette, wanted, true, false,
                                                   &dithered.bitmap));
        // Transparency is not kept here, so the clear pixels of the holes picture also get an
        // ordinary palette index, although the median cut ignored them.
        std::vector<uint8_t> nearest(picture.pixels.size());
        for (size_t i = 0; i < nearest.size(); ++i)
          nearest[i] = uint8_t(QdPaletteFindNearest(picture.pixels[i], palette, wanted));
        EXPECT_EQ(std::vector<uint8_t>(mapped->indices, mapped->indices + w * h), nearest);
        EXPECT_EQ(std::vector<uint8_t>(dithered->indices, dithered->indices + w * h),
                  plain::Dither(picture.pixels, w, h, palette, wanted));
        QdMemoryDeallocate(palette);
      }
  }
}

TEST(ImagePalette, MedianCutOfOneCellHeldByHalfAMillionPixels) {
  // All 512 colours of one 8 × 8 × 8 cell, a thousand pixels of each: the cell's counts run
  // past what 16-bit counters hold.
  const uint32_t w = 1024, h = 520;
  std::vector<uint32_t> pixels;
  // Only the low three bits of each channel vary, and 0x80 is a multiple of 8, so every colour
  // stays in one cell. Each combination occurs 16 times along a row and in 65 rows, 1040 pixels in
  // all, which brings the cell to 532480.
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      pixels.push_back(0xFF808080u | (x & 7) << 16 | (y & 7) << 8 | (x >> 3 & 7));
  Bitmap bitmap(w, h, pixels);
  QdColor *palette = nullptr;
  ASSERT_TRUE(QdImageBitmapMedianCut(bitmap.bitmap, 256, &palette));
  std::vector<uint32_t> ours(256);
  for (uint32_t i = 0; i < 256; ++i) ours[i] = Rgb(palette[i]);
  QdMemoryDeallocate(palette);
  EXPECT_EQ(ours, plain::MedianCut(pixels, 256));
}

TEST(ImagePalette, MedianCutCountsRunsOfAColourPastAByte) {
  // Runs of 4 pixels of one colour over 64 rows: each of 64 colours in 64 cells has 256 pixels,
  // one past what a byte holds, save the first, which gives a pixel to the last (255 and 257).
  const uint32_t w = 256, h = 64;
  const auto colour = [](uint32_t k) { return 0xFF000000u | (k * 2654435761u & 0xFFFFFF); };
  std::vector<uint32_t> pixels;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) pixels.push_back(colour(x / 4));
  // Moves one pixel from the first colour to the last, so that counts just below and just above
  // 256 are both present.
  pixels[0] = colour(63);
  Bitmap bitmap(w, h, pixels);
  // Both sizes are below the 64 colours, so boxes are cut and averaged by weight, and a miscounted
  // run would show in the medians or the means.
  for (bool wide : {true, false})
    for (uint32_t wanted : {16u, 2u}) {
      WideVectors vectors(wide);
      SCOPED_TRACE(std::to_string(wanted) + (wide ? " wide" : " narrow"));
      QdColor *palette = nullptr;
      ASSERT_TRUE(QdImageBitmapMedianCut(bitmap.bitmap, wanted, &palette));
      std::vector<uint32_t> ours(wanted);
      for (uint32_t i = 0; i < wanted; ++i) ours[i] = Rgb(palette[i]);
      QdMemoryDeallocate(palette);
      EXPECT_EQ(ours, plain::MedianCut(pixels, wanted));
    }
}

TEST(ImagePalette, MappingAmongManyEquallyNearEntries) {
  // A 3 × 3 × 3 grid of entries 5 apart around one small cell, with repeats, in a scrambled
  // order: the colours near it have many candidates and many ties, which go to the lowest index.
  std::vector<QdColor> palette(40);
  for (uint32_t i = 0; i < 40; ++i) {
    // 17 and 27 share no factor, so the first 27 entries visit each grid point once, and entries
    // 27 to 39 repeat entries 0 to 12. Entry 27 equals entry 0, for example, and must never be
    // chosen.
    uint32_t g = (i * 17) % 27;
    uint32_t r = 126 + 5 * (g / 9), gr = 126 + 5 * (g / 3 % 3), b = 126 + 5 * (g % 3);
    // Multiplying by 257 copies the byte into both halves of the 16-bit channel, 126 becoming
    // 0x7E7E, so the high byte gives the value back exactly.
    palette[i] = {uint16_t(r * 257), uint16_t(gr * 257), uint16_t(b * 257)};
  }
  std::vector<uint32_t> pixels;
  for (uint32_t r = 116; r < 148; ++r)
    for (uint32_t g = 116; g < 148; ++g)
      for (uint32_t b = 116; b < 148; b += 3) pixels.push_back(0xFF000000u | r << 16 | g << 8 | b);
  // There are 32 * 32 * 11 = 11264 pixels, which fill 352 full rows of 32.
  const uint32_t w = 32, h = uint32_t(pixels.size()) / w;
  Bitmap bitmap(w, h, pixels);
  Indexed mapped, dithered;
  ASSERT_TRUE(QdImageBitmapQuantizeToPalette(bitmap.bitmap, palette.data(), 40, false, false,
                                             &mapped.bitmap));
  for (uint32_t i = 0; i < w * h; ++i)
    ASSERT_EQ(mapped->indices[i], QdPaletteFindNearest(pixels[i], palette.data(), 40)) << i;
  ASSERT_TRUE(QdImageBitmapQuantizeToPalette(bitmap.bitmap, palette.data(), 40, true, false,
                                             &dithered.bitmap));
  EXPECT_EQ(std::vector<uint8_t>(dithered->indices, dithered->indices + w * h),
            plain::Dither(pixels, w, h, palette.data(), 40));
}

TEST(ImagePalette, TransparentPixelsAtRowEndsAndInRunsTakeTheTransparentIndex) {
  const uint32_t w = 13, h = 4;
  std::vector<uint32_t> pixels;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      // Clears the first and last columns, a run of three in row 1 and every odd pixel of row 3,
      // so that holes start, end and interrupt the dithering in both directions. The opaque
      // pixels' largest products, 209, 180 and 231, all fit in a byte.
      bool clear = x == 0 || x == w - 1 || (y == 1 && x >= 4 && x < 7) || (y == 3 && x % 2 == 1);
      pixels.push_back(clear ? 0 : 0xFF000000u | (x * 19) << 16 | (y * 60) << 8 | (x * y * 7));
    }
  Bitmap bitmap(w, h, pixels);
  QdColor *cube = nullptr;
  uint32_t count;
  ASSERT_TRUE(QdPaletteMakeColorCube(&count, &cube));
  for (bool dither : {false, true}) {
    SCOPED_TRACE(dither);
    Indexed indexed;
    ASSERT_TRUE(
        QdImageBitmapQuantizeToPalette(bitmap.bitmap, cube, count, dither, true, &indexed.bitmap));
    // The cube has 216 entries, so the transparent one is added directly behind them.
    ASSERT_EQ(indexed->transparentIndex, 216u);
    std::vector<uint8_t> expected(w * h);
    if (dither)
      expected = plain::Dither(pixels, w, h, cube, count, 216);
    else
      for (uint32_t i = 0; i < w * h; ++i)
        expected[i] = pixels[i] == 0 ? 216 : uint8_t(QdPaletteFindNearest(pixels[i], cube, count));
    EXPECT_EQ(std::vector<uint8_t>(indexed->indices, indexed->indices + w * h), expected);
  }
  QdMemoryDeallocate(cube);
}

TEST(ImagePalette, QuantizingFlattensACopyAndLeavesThePictureAlone) {
  Bitmap bitmap(3, 1, {0x80FF8000, 0xFF123456, 0});
  QdImagePaletteSettings settings = {kQdImagePaletteOptimal, nullptr, 256};
  Indexed indexed;
  ASSERT_TRUE(QdImageBitmapQuantize(bitmap.bitmap, settings, false, false, &indexed.bitmap));
  // Flattened onto black: the half-transparent orange halves, the clear pixel is black.
  EXPECT_EQ(Rgb(indexed->colors[0]), 0u);
  // Alpha 0x80 scales 0xFF to 0x80, and 0x80 to 128 * 128 / 255, about 64 or 0x40. Blue is 0 here
  // as in black, so green decides the order and puts this entry second.
  EXPECT_EQ(Rgb(indexed->colors[1]), 0x804000u);
  EXPECT_EQ(Rgb(indexed->colors[2]), 0x123456u);
  EXPECT_EQ(std::vector<uint8_t>(indexed->indices, indexed->indices + 3),
            (std::vector<uint8_t>{1, 2, 0}));
  // The source must keep its alpha values and its flag, because the flattening belongs to the copy
  // alone.
  EXPECT_EQ(bitmap.at(0, 0), 0x80FF8000u);
  EXPECT_EQ(bitmap.at(2, 0), 0u);
  EXPECT_TRUE(bitmap->hasPartialAlpha);
}

TEST(ImagePalette, CubeAndNearestColour) {
  QdColor *cube = nullptr;
  uint32_t count;
  ASSERT_TRUE(QdPaletteMakeColorCube(&count, &cube));
  EXPECT_EQ(count, 216u);
  EXPECT_EQ(Rgb(cube[0]), 0xFFFFFFu);
  // Blue changes fastest and steps down from white by 0x33, six levels to a channel, which gives 6
  // * 6 * 6 = 216 entries ending in black.
  EXPECT_EQ(Rgb(cube[1]), 0xFFFFCCu);
  EXPECT_EQ(Rgb(cube[215]), 0u);
  EXPECT_EQ(QdPaletteFindNearest(0xFF33CC66, cube, count),
            QdPaletteFindNearest(0xFF34CB67, cube, count));
  QdMemoryDeallocate(cube);
  // The second entry is 20 in each channel, so a grey of 10 is equally far from both. Raising red
  // to 11 tips the choice to the second. With a count of 0 the answer is 0, whatever the array
  // holds.
  QdColor pair[] = {{0, 0, 0}, {0x1400, 0x1400, 0x1400}};
  EXPECT_EQ(QdPaletteFindNearest(0xFF0A0A0A, pair, 2), 0u);  // a tie keeps the first
  EXPECT_EQ(QdPaletteFindNearest(0xFF0B0A0A, pair, 2), 1u);
  EXPECT_EQ(QdPaletteFindNearest(0xFF0B0A0A, pair, 0), 0u);
}

TEST(ImagePalette, MappingAgreesWithTheNearestColour) {
  QdColor *cube = nullptr;
  uint32_t count;
  ASSERT_TRUE(QdPaletteMakeColorCube(&count, &cube));
  std::vector<uint32_t> pixels;
  for (uint32_t i = 0; i < 4096; ++i) pixels.push_back(0xFF000000u | (i * 2654435761u & 0xFFFFFF));
  Bitmap bitmap(64, 64, pixels);
  Indexed indexed;
  ASSERT_TRUE(
      QdImageBitmapQuantizeToPalette(bitmap.bitmap, cube, count, false, false, &indexed.bitmap));
  for (uint32_t i = 0; i < 4096; ++i)
    ASSERT_EQ(indexed->indices[i], QdPaletteFindNearest(pixels[i], cube, count)) << i;
  // An empty palette maps every pixel to index 0, dithered or not.
  for (bool dither : {false, true}) {
    Indexed none;
    ASSERT_TRUE(
        QdImageBitmapQuantizeToPalette(bitmap.bitmap, cube, 0, dither, false, &none.bitmap));
    EXPECT_EQ(std::count(none->indices, none->indices + 4096, 0), 4096) << dither;
  }
  QdMemoryDeallocate(cube);
}

TEST(ImagePalette, GreyDithersToHalfBlackAndMapsToWhiteWithout) {
  Bitmap grey(32, 32, {0xFF808080});
  QdColor bw[] = {{0, 0, 0}, {0xFFFF, 0xFFFF, 0xFFFF}};
  Indexed plain, dithered;
  // 0x80 is 128 away from black but only 127 from white, so without dithering every pixel goes to
  // white. The local named plain hides the namespace of that name within this test.
  ASSERT_TRUE(QdImageBitmapQuantizeToPalette(grey.bitmap, bw, 2, false, false, &plain.bitmap));
  EXPECT_EQ(plain.count(1), 1024u);
  ASSERT_TRUE(QdImageBitmapQuantizeToPalette(grey.bitmap, bw, 2, true, false, &dithered.bitmap));
  EXPECT_NEAR(double(dithered.count(0)), 512.0, 24.0);
}

TEST(ImagePalette, ATransparentPixelNeedsRoomForItsEntry) {
  Bitmap bitmap(2, 1, {0, 0xFF000000});
  // 256 entries use up every value of an 8-bit index, so none is left for the clear pixel. The
  // call has to fail with and without dithering.
  std::vector<QdColor> full(256, QdColor{0, 0, 0});
  Indexed indexed;
  EXPECT_FALSE(QdImageBitmapQuantizeToPalette(bitmap.bitmap, full.data(), 256, false, true,
                                              &indexed.bitmap));
  EXPECT_FALSE(
      QdImageBitmapQuantizeToPalette(bitmap.bitmap, full.data(), 256, true, true, &indexed.bitmap));
}

TEST(ImagePalette, FlatteningCompositesOntoBlack) {
  struct Case {
    bool keep;
    // Half alpha becomes opaque either way. keep only decides the clear pixel: it becomes opaque
    // black, or 0 with its hidden white colour dropped.
    uint32_t clear, half;
  } cases[] = {{false, 0xFF000000, 0xFF804000}, {true, 0, 0xFF804000}};
  for (const Case &c : cases) {
    Bitmap bitmap(3, 1, {0x00FFFFFF, 0x80FF8000, 0xFF123456});
    QdImageBitmapFlattenAlpha(bitmap.bitmap, c.keep);
    EXPECT_EQ(bitmap.at(0, 0), c.clear);
    EXPECT_EQ(bitmap.at(1, 0), c.half);
    EXPECT_EQ(bitmap.at(2, 0), 0xFF123456u);
    EXPECT_EQ(bool(bitmap->hasTransparency), c.keep);
    EXPECT_FALSE(bitmap->hasPartialAlpha);
  }
}

TEST(ImagePalette, AlphaDithersToOneBit) {
  Bitmap bitmap(16, 16, {0x80FF0000});
  ASSERT_TRUE(QdImageBitmapDitherAlpha(bitmap.bitmap));
  uint32_t opaque = 0;
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t alpha = bitmap->pixels[i] >> 24;
    ASSERT_TRUE(alpha == 0 || alpha == 255);
    EXPECT_EQ(bitmap->pixels[i] & 0xFFFFFF, 0xFF0000u);
    opaque += alpha == 255;
  }
  // An alpha of 128 out of 255 should leave about half of the 256 pixels opaque. The colour bits
  // must come through unchanged, as checked above.
  EXPECT_NEAR(double(opaque), 128.0, 8.0);
  EXPECT_FALSE(bitmap->hasPartialAlpha);
}

TEST(ImagePalette, MasksAndAlpha) {
  uint32_t pixels[10];
  for (uint32_t &p : pixels) p = 0x00123456;
  // Starting three bits into the first byte: 0b000'10100 then 0b10000000.
  uint8_t mask[] = {0x14, 0x80};
  // From bit 3 on the mask reads 1,0,1,0,0 and then 1,0,0,0,0. A set bit makes its pixel opaque,
  // and a cleared one sets the whole pixel to 0, colour included.
  QdImageMaskToAlpha(pixels, 40, mask, 2, 3, 10, 1);
  std::vector<uint32_t> expected = {0xFF123456, 0, 0xFF123456, 0, 0, 0xFF123456, 0, 0, 0, 0};
  EXPECT_EQ(std::vector<uint32_t>(pixels, pixels + 10), expected);
  // Starts with a pattern that is neither expected byte, so a byte the packing skipped would be
  // noticed.
  uint8_t packed[2] = {0xEE, 0xEE};
  QdImageMaskFromAlpha(pixels, 40, packed, 2, 10, 1, 0);
  EXPECT_EQ(packed[0], 0xA4);
  EXPECT_EQ(packed[1], 0x00);  // the partial last byte is written too
  uint8_t plane[10];
  QdImageBitmapExtractAlpha(pixels, 40, plane, 10, 10, 1);
  EXPECT_EQ(plane[0], 255);
  EXPECT_EQ(plane[1], 0);
}

TEST(ImagePalette, ColourLists) {
  QdColor *palette = nullptr;
  uint32_t count = 0;
  QdAutoRef<QdStringRef> list, empty, bad;
  ASSERT_TRUE(QdStringCreateWithCString("255,0,0\n#0000ff\nwhite", &list));
  ASSERT_TRUE(QdPaletteParseColorList(list, &count, &palette));
  ASSERT_EQ(count, 3u);
  EXPECT_EQ(Rgb(palette[0]), 0xFF0000u);
  EXPECT_EQ(Rgb(palette[1]), 0x0000FFu);
  EXPECT_EQ(Rgb(palette[2]), 0xFFFFFFu);
  QdMemoryDeallocate(palette);
  ASSERT_TRUE(QdStringCreateWithCString("", &empty));
  EXPECT_FALSE(QdPaletteParseColorList(empty, &count, &palette));
  ASSERT_TRUE(QdStringCreateWithCString("red\nno such colour", &bad));
  // One unknown name fails the whole list, even though the line before it is valid.
  EXPECT_FALSE(QdPaletteParseColorList(bad, &count, &palette));
}

TEST(ImageGifWriter, ThreeColoursTakeAFourEntryMapOfHighBytes) {
  Indexed indexed;
  ASSERT_TRUE(QdImageIndexedBitmapCreate(3, 1, &indexed.bitmap));
  indexed->colorCount = 3;
  indexed->colors[0] = {0x12FF, 0x3400, 0x56AA};
  indexed->colors[1] = {0xFFFF, 0, 0};
  indexed->colors[2] = {0, 0xFFFF, 0};
  for (uint8_t i = 0; i < 3; ++i) indexed->indices[i] = i;
  std::vector<uint8_t> gif = Encoded([&](QdFileHandle *out, uint32_t *count) {
    return QdImageIndexedBitmapEncodeGif(indexed.bitmap, out, count);
  });
  ASSERT_GT(gif.size(), 25u);
  // The top bit of this byte says that a global colour map follows, and the low three bits hold n
  // for a map of 2^(n + 1) entries. Three colours need n = 1.
  EXPECT_EQ(gif[10] & 0x87, 0x81);  // a global map of 2^(1 + 1) entries
  // The map starts after the 6-byte signature and the 7-byte screen descriptor. Four entries of
  // three bytes end at 25, and the unused fourth is black.
  EXPECT_EQ(std::vector<uint8_t>(gif.begin() + 13, gif.begin() + 25),
            (std::vector<uint8_t>{0x12, 0x34, 0x56, 255, 0, 0, 0, 255, 0, 0, 0, 0}));
  Decoded decoded(gif);
  ASSERT_TRUE(decoded.decode());
  EXPECT_EQ(decoded.pixel(0, 0), 0xFF123456u);
  EXPECT_EQ(decoded.pixel(2, 0), 0xFF00FF00u);
}

TEST(ImageGifWriter, TheTransparentEntryIsWhiteAndNamed) {
  Bitmap bitmap(2, 2, {0xFF0000FF, 0, 0xFF0000FF, 0xFF0000FF});
  std::vector<uint8_t> gif = Encoded([&](QdFileHandle *out, uint32_t *count) {
    return QdImageBitmapEncodeGif(bitmap.bitmap, out, false, count);
  });
  EXPECT_EQ(std::string(gif.begin(), gif.begin() + 6), "GIF89a");
  // Blue first, then the transparent entry at index 1 in white.
  EXPECT_EQ(std::vector<uint8_t>(gif.begin() + 13, gif.begin() + 19),
            (std::vector<uint8_t>{0, 0, 255, 255, 255, 255}));
  // The graphic control extension follows the two-entry map: the flag 0x01 announces a transparent
  // colour, the delay is zero, and the index is 1.
  EXPECT_EQ(std::vector<uint8_t>(gif.begin() + 19, gif.begin() + 27),
            (std::vector<uint8_t>{0x21, 0xF9, 0x04, 0x01, 0, 0, 0x01, 0x00}));
  Decoded decoded(gif);
  ASSERT_TRUE(decoded.decode());
  EXPECT_EQ(decoded.pixel(1, 0), 0u);
  EXPECT_EQ(decoded.pixel(0, 1), 0xFF0000FFu);
}

TEST(ImageGifWriter, ManyColoursGoThroughTheDisplayPalette) {
  std::vector<uint32_t> pixels;
  // The factor is odd, so the 600 values differ in their low 24 bits, too many for 256 entries.
  // Larger products spill into the alpha byte, which is already 0xFF and stays so.
  for (uint32_t i = 0; i < 600; ++i) pixels.push_back(0xFF000000u | i * 0x010203);
  pixels[5] = 0;
  Bitmap bitmap(30, 20, pixels);
  Indexed indexed;
  ASSERT_TRUE(QdImageBitmapToIndexed(bitmap.bitmap, true, &indexed.bitmap));
  EXPECT_EQ(indexed->colorCount, 256u);
  // The clear pixel takes the last index, which leaves 255 for colours.
  EXPECT_EQ(indexed->transparentIndex, 255u);
  EXPECT_EQ(indexed->indices[5], 255);
  EXPECT_EQ(Rgb(indexed->colors[0]), Rgb(QdColorGetPaletteEntry(0)));
}

}  // namespace
