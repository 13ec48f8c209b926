// What the graphics tests share: the library started once per program, and pixel reads of a
// context with a per-channel tolerance.
#pragma once

#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>

#include "graphics/graphics.h"

namespace qd_graphics_test {

// Brackets the whole test run with QdGInitialize and QdGFinalize, and gives tests an owning
// context whose pixels they compare as packed 32-bit words.
class LibraryEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { QdGInitialize(); }
  void TearDown() override { QdGFinalize(); }
};

// Being inline, the variable is one object however many sources include this header, so
// registration happens once. GoogleTest owns and deletes the environment.
inline ::testing::Environment *const kLibrary =
    ::testing::AddGlobalTestEnvironment(new LibraryEnvironment);

struct Context {
  QdGContextRef ctx = nullptr;
  Context(int32_t width, int32_t height, bool alpha = true) {
    EXPECT_TRUE(QdGContextCreate(width, height, alpha, &ctx));
  }
  ~Context() { QdGContextRelease(ctx); }
  uint32_t pixel(int x, int y) const {
    const uint8_t *base = static_cast<const uint8_t *>(QdGContextGetPixelPtr(ctx));
    uint32_t word;
    // Rows are a stride apart, which may exceed 4 * width.
    memcpy(&word, base + size_t(y) * QdGContextGetStride(ctx) + 4 * size_t(x), 4);
    return word;
  }
};

inline bool Near(uint32_t actual, uint32_t expected, int tolerance = 1) {
  for (int shift = 0; shift < 32; shift += 8) {
    // Signed ints keep a negative difference from wrapping to a huge value.
    int a = (actual >> shift) & 255, e = (expected >> shift) & 255;
    if (a - e > tolerance || e - a > tolerance) return false;
  }
  return true;
}

}  // namespace qd_graphics_test

#define EXPECT_PIXEL_NEAR(actual, expected)                                            \
  EXPECT_PRED2([](uint32_t a, uint32_t e) { return qd_graphics_test::Near(a, e); }, \
               actual, expected)
