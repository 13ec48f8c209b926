// The gradient record a graphic control fills with and hands to the drawing context.
#pragma once

#include <stdint.h>

enum : uint32_t {
  kQdGradientKindNone = 0,
  kQdGradientKindLinear = 3,
  kQdGradientKindRadial = 4,
  kQdGradientKindConical = 5,
  kQdGradientKindDiamond = 6,
  kQdGradientKindSpiral = 7,
  kQdGradientKindXY = 8,
  kQdGradientKindSqrtXY = 9,
};

struct QdGradientStop {
  uint32_t offset;  // 0..65535
  uint32_t color;   // ARGB
};

// bits: 0-3 kind, 4-5 quality (1 good), 6 mirror, 7 wrap.
struct QdGradientFill {
  uint32_t bits;
  uint8_t repeat;
  uint8_t stopCount;
  int16_t originX, originY;
  int16_t primaryX, primaryY;
  int16_t secondaryX, secondaryY;
  const QdGradientStop *stops;
};
