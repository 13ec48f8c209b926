// Golden images of drawing: a small raster drawn headless, compared exactly with a PNG kept
// beside the tests, and a fixed test font whose glyphs are boxes of one size, so that the
// pictures do not depend on the fonts a machine has. QD_UPDATE_GOLDEN=1 writes the PNGs anew.
#pragma once

#include <cairo.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/render/render.h"

// Every character 6 pixels wide, ascent 9 and descent 3; each glyph is a 4 x 7 box standing on
// the baseline, a line feed or space leaves its cell empty.
class FixedTestFont : public QdTextDrawing {
 public:
  static constexpr int32_t kAdvance = 6;
  float getAscent(QdFont *) override { return 9; }
  float getDescent(QdFont *) override { return 3; }
  int32_t measureTextSubstring(QdFont *, QdStringRef, uint32_t, uint32_t length,
                               QdGAffineTransform) override {
    return int32_t(length) * kAdvance;
  }
  void drawText(QdGContextRef ctx, float x, float y, QdStringRef text, uint32_t start,
                uint32_t length, QdFont *, bool, bool) override {
    QdGContextBeginPath(ctx);
    for (uint32_t i = 0; i < length; ++i) {
      const uint16_t c = QdStringGetCharAtIndex(text, start + i);
      if (c == ' ' || c == '\n') continue;
      QdGContextAddRectangle(ctx, {x + float(i * kAdvance) + 1, y - 7, 4, 7});
    }
    QdGContextFill(ctx);
  }
};

// Installs the fixed font for the life of the scope.
class FixedTestFontScope {
 public:
  FixedTestFontScope() : saved_(gTextDrawing) { gTextDrawing = &font_; }
  ~FixedTestFontScope() { gTextDrawing = saved_; }

 private:
  FixedTestFont font_;
  QdTextDrawing *saved_;
};

// Draws into a white width x height raster and compares it with data/golden/<name>.png; with a
// tolerance, channels may differ by that much (antialiased edges vary with the Cairo build).
inline void ExpectGoldenImage(const std::string &name, int32_t width, int32_t height,
                              const std::function<void(QdDrawContext *)> &draw,
                              uint32_t tolerance = 0) {
  std::vector<uint32_t> pixels(size_t(width) * size_t(height), 0xFFFFFFFFu);
  {
    QdGraphicsContext context(width, height, uint32_t(width) * 4, pixels.data(), true);
    draw(&context);
  }
  const std::string path =
      std::string(QD_TEST_DATA_DIR) + "/engine/controls/data/golden/" + name + ".png";
  const char *update = getenv("QD_UPDATE_GOLDEN");
  if (update != nullptr && update[0] == '1') {
    cairo_surface_t *surface =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char *>(pixels.data()),
                                            CAIRO_FORMAT_ARGB32, width, height, width * 4);
    EXPECT_EQ(cairo_surface_write_to_png(surface, path.c_str()), CAIRO_STATUS_SUCCESS) << path;
    cairo_surface_destroy(surface);
    return;
  }
  cairo_surface_t *golden = cairo_image_surface_create_from_png(path.c_str());
  ASSERT_EQ(cairo_surface_status(golden), CAIRO_STATUS_SUCCESS) << path;
  ASSERT_EQ(cairo_image_surface_get_width(golden), width) << name;
  ASSERT_EQ(cairo_image_surface_get_height(golden), height) << name;
  cairo_surface_flush(golden);
  const unsigned char *data = cairo_image_surface_get_data(golden);
  const int stride = cairo_image_surface_get_stride(golden);
  int32_t differing = 0, firstX = -1, firstY = -1;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t expected = reinterpret_cast<const uint32_t *>(data + y * stride)[x];
      const uint32_t actual = pixels[size_t(y) * size_t(width) + size_t(x)];
      bool close = true;
      for (int shift = 0; shift < 32; shift += 8) {
        const int32_t a = int32_t((expected >> shift) & 0xFF), b = int32_t((actual >> shift) & 0xFF);
        close = close && uint32_t(a > b ? a - b : b - a) <= tolerance;
      }
      if (!close) {
        if (differing++ == 0) firstX = x, firstY = y;
      }
    }
  cairo_surface_destroy(golden);
  EXPECT_EQ(differing, 0) << name << ": first difference at " << firstX << "," << firstY;
}
