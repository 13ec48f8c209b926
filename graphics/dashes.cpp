// Stroke dash patterns: an immutable phase and lengths with a plain reference count, and the
// check that keeps invalid intervals away from Cairo, which would otherwise fail the drawing
// state for good.
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "graphics/paint.h"

// On success the caller owns one reference and gives it back with QdGDashesRelease; on failure
// *r_dashes is left unwritten. The lengths are copied but not judged here, so bad values only
// surface in QdGDashesGetIntervals. With a count of 0, calloc leaves lengths null, which free
// accepts later.
bool QdGDashesCreate(float phase, const float *lengths, uint32_t count, QdGDashes **r_dashes) {
  QdGDashes *dashes = static_cast<QdGDashes *>(calloc(1, sizeof(QdGDashes)));
  if (dashes == nullptr) return false;
  if (count > 0) {
    dashes->lengths = static_cast<float *>(malloc(size_t(count) * sizeof(float)));
    if (dashes->lengths == nullptr) {
      free(dashes);
      return false;
    }
    memcpy(dashes->lengths, lengths, size_t(count) * sizeof(float));
  }
  dashes->phase = phase;
  dashes->count = count;
  dashes->referenceCount = 1;
  *r_dashes = dashes;
  return true;
}

QdGDashes *QdGDashesRetain(QdGDashes *dashes) {
  if (dashes != nullptr) dashes->referenceCount++;
  return dashes;
}

void QdGDashesRelease(QdGDashes *dashes) {
  if (dashes == nullptr || --dashes->referenceCount != 0) return;
  free(dashes->lengths);
  free(dashes);
}

// On success the caller must free *r_intervals, which is null for an empty pattern; on false
// neither output is written.
bool QdGDashesGetIntervals(const QdGDashes *dashes, double **r_intervals, uint32_t *r_count) {
  uint32_t count = dashes->count;
  if (count == 0) {
    *r_intervals = nullptr;
    *r_count = 0;
    return true;
  }
  double total = 0;
  for (uint32_t i = 0; i < count; i++) {
    float length = dashes->lengths[i];
    // The negated comparison also rejects NaN, which would pass a plain length < 0 test.
    if (!(length >= 0) || !isfinite(length)) return false;
    total += length;
  }
  // Zero lengths are fine one by one, but a pattern of nothing but zeros never advances and is
  // refused.
  if (!(total > 0) || !isfinite(total) || !isfinite(dashes->phase)) return false;
  // An odd pattern is written out twice, so dashes and gaps alternate evenly: 5, 2, 1 becomes 5,
  // 2, 1, 5, 2, 1, where the second 5 is a gap.
  uint64_t n = (count & 1) ? uint64_t(count) * 2 : count;
  if (n > INT32_MAX) return false;
  double *intervals = static_cast<double *>(malloc(size_t(n) * sizeof(double)));
  if (intervals == nullptr) return false;
  for (uint64_t i = 0; i < n; i++) intervals[i] = dashes->lengths[i % count];
  *r_intervals = intervals;
  *r_count = uint32_t(n);
  return true;
}
