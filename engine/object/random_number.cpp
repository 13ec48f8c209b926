// The engine's random generator (the 48-bit linear congruential generator of drand48, one per
// process), the start-up that seeds it, and the small numeric utilities of scripts and stack
// files: wrap, 16.16 fixed values, 80-bit extended reals and colour texts.
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "engine/object/number_text.h"
#include "foundation/api/byte_order.h"
#include "foundation/api/data.h"
#include "foundation/api/error.h"
#include "foundation/api/string.h"
#include "foundation/api/system.h"
#include "foundation/api/value.h"
#include "graphics/graphics.h"

namespace {

// The state X as three 16-bit limbs (low first), the multiplier and the addend.
uint16_t gRandomState[3];
uint16_t gRandomMultiplier[3];
uint16_t gRandomAddend;

void ResetRandomConstants() {
  gRandomMultiplier[0] = 0xE66D;
  gRandomMultiplier[1] = 0xDEEC;
  gRandomMultiplier[2] = 0x5;
  gRandomAddend = 0xB;
}

}  // namespace

uint32_t gRandomSeed = 0;

void QdRandomSeed() {
  gRandomState[0] = 0x330E;
  gRandomState[1] = uint16_t(gRandomSeed);
  gRandomState[2] = uint16_t(gRandomSeed >> 16);
  ResetRandomConstants();
}

double QdRandomReal() {
  // X = (a·X + c) mod 2^48, limb by limb with carries.
  const uint16_t *x = gRandomState, *a = gRandomMultiplier;
  uint32_t accumulator = uint32_t(a[0]) * x[0] + gRandomAddend;
  uint16_t next[3];
  next[0] = uint16_t(accumulator);
  accumulator >>= 16;
  uint64_t middle = uint64_t(accumulator) + uint32_t(a[0]) * x[1] + uint32_t(a[1]) * x[0];
  next[1] = uint16_t(middle);
  middle >>= 16;
  next[2] =
      uint16_t(middle + uint32_t(a[0]) * x[2] + uint32_t(a[1]) * x[1] + uint32_t(a[2]) * x[0]);
  memcpy(gRandomState, next, sizeof(next));
  return ((next[0] * 0x1p-16 + next[1]) * 0x1p-16 + next[2]) * 0x1p-16;
}

int32_t QdRandomInteger(int32_t n) {
  return int32_t(trunc(QdRandomReal() * n));
}

void QdEngineUtilitiesInitialize() {
  QdSineTableInitialize();
  QdDataRef data = nullptr;
  if (QdSRandomData(4, &data) && QdDataGetLength(data) == 4) {
    gRandomSeed = QdReadLE32(QdDataGetBytePtr(data));
  } else {
    QdErrorRef error;
    if (QdErrorCatch(&error)) QdValueRelease(error);
    gRandomSeed = uint32_t(time(nullptr)) + uint32_t(getpid()) + uint32_t(uintptr_t(&gRandomSeed));
  }
  QdValueRelease(data);
  QdRandomSeed();
}

double QdWrap(double a, double b) {
  b = fabs(b);
  return a >= 0 ? fmod(a - 1, b) + 1 : -(fmod(-a - 1, b) + 1);
}

int32_t QdFixedFromReal(double x) {
  return int32_t(trunc(x * 65535));
}

double QdRealFromFixed(int32_t n) {
  return n / 65535.0;
}

double QdReal80Decode(const uint8_t bytes[10]) {
  bool negative = (bytes[0] & 0x80) != 0;
  int32_t exponent = int32_t(bytes[0] & 0x7F) << 8 | bytes[1];
  uint32_t high = QdReadBE32(bytes + 2), low = QdReadBE32(bytes + 6);
  double value;
  if (exponent == 0 && high == 0 && low == 0)
    value = 0;
  else if (exponent == 0x7FFF)
    value = INFINITY;
  else
    value = ldexp(double(high), exponent - 16414) + ldexp(double(low), exponent - 16446);
  return negative ? -value : value;
}

bool QdColorFormat(QdColor color, QdStringRef *r_string) {
  char text[16];
  int length =
      snprintf(text, sizeof(text), "%d,%d,%d", color.red >> 8, color.green >> 8, color.blue >> 8);
  return QdStringCreateWithNativeChars(text, uint32_t(length), r_string);
}
