// Random bytes from the kernel's cryptographic generator (getrandom), and uniform reals made
// from them.
#include "foundation/system/random.h"

#include <errno.h>
#include <math.h>
#include <string.h>
#include <sys/random.h>

#include "foundation/api/data.h"
#include "foundation/api/error.h"
#include "foundation/api/memory.h"
#include "foundation/api/string.h"
#include "foundation/api/system.h"
#include "foundation/api/value.h"

namespace {

bool QdSRandomFill(uint8_t *bytes, size_t count) {
  // getrandom may deliver fewer bytes than asked, so each pass requests the remainder; a call
  // interrupted by a signal is simply repeated.
  while (count > 0) {
    ssize_t got = getrandom(bytes, count, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      QdStringRef reason = QdSTR("Failed to generate random data");
      return reason != nullptr && QdErrorThrowGeneric(reason);
    }
    bytes += got;
    count -= static_cast<size_t>(got);
  }
  return true;
}

}  // namespace

// Sign and exponent are dropped: -3.0 has magnitude 0.75 * 2^2, giving 2 * 0.75 - 1 = 0.5. On
// false, r_real stays unwritten.
bool QdSRandomRealFromDraw(double draw, double *r_real) {
  if (!isfinite(draw) || draw == 0) return false;
  int exponent;
  // 0.5 <= mantissa < 1, so 2 * mantissa - 1 keeps the 52 random mantissa bits in [0, 1).
  double mantissa = frexp(fabs(draw), &exponent);
  *r_real = 2 * mantissa - 1;
  return true;
}

extern "C" {

bool QdSRandomData(uint32_t count, QdDataRef *r_data) {
  if (count == 0) {
    *r_data = static_cast<QdDataRef>(QdValueRetain(kQdEmptyData));
    return true;
  }
  void *block;
  if (!QdMemoryAllocate(count, &block)) return false;
  uint8_t *bytes = static_cast<uint8_t *>(block);
  // Once the data is created it owns the block; after either failure the block is still this
  // function's to free.
  if (!QdSRandomFill(bytes, count) || !QdDataCreateWithBytesAndRelease(bytes, count, r_data)) {
    QdMemoryDeallocate(bytes);
    return false;
  }
  return true;
}

// Answers NAN when the random bytes cannot be had, so callers must test for it. About one draw in
// 2048 is an infinity or NaN and is drawn again.
double QdSRandomReal(void) {
  for (;;) {
    uint8_t bytes[sizeof(double)];
    if (!QdSRandomFill(bytes, sizeof bytes)) return NAN;
    double draw;
    memcpy(&draw, bytes, sizeof draw);
    double real;
    if (QdSRandomRealFromDraw(draw, &real)) return real;
  }
}

}  // extern "C"
