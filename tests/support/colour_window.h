// A device window of one colour and the pixels of an image, for the tests that read the
// screen back.
#pragma once

#include <gtest/gtest.h>

#include "platform/linux-ui/linux_ui.h"

// Makes the window, fills its backing pixels with the colour, presents and shows it.
inline uint32_t QdTestColourWindow(QdUiDisplayDevice *device, int32_t x, int32_t y,
                                   uint32_t width, uint32_t height, uint32_t colour) {
  QdUiWindowConfig config;
  config.x = x;
  config.y = y;
  config.width = width;
  config.height = height;
  const uint32_t window = device->createWindow(config);
  QdGRaster raster;
  EXPECT_TRUE(device->getWindowRaster(window, &raster));
  for (uint32_t row = 0; row < raster.height; ++row) {
    auto *pixels =
        reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(raster.pixels) + row * raster.stride);
    for (uint32_t column = 0; column < raster.width; ++column) pixels[column] = colour;
  }
  device->presentWindow(window, QdGIntegerRectangle{0, 0, width, height});
  device->showWindow(window, false);
  return window;
}

inline uint32_t QdTestImagePixel(QdGImageRef image, uint32_t x, uint32_t y) {
  uint32_t pixel = 0;
  EXPECT_TRUE(QdGImageGetPixel(image, x, y, &pixel));
  return pixel;
}
