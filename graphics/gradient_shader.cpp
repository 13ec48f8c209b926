// The generalized gradient shader: maps each device pixel back to fixed-point gradient
// coordinates, turns them into a ramp position by the gradient function, tiles that position
// by the repeat count, mirror and wrap flags, and interpolates the ramp's straight colours
// before premultiplying. Products that would overflow 32 bits under large transforms are taken
// in 64 bits and clamped.
#include "graphics/gradient_shader.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "graphics/affine_transform.h"

namespace {

constexpr int64_t kUnit = 65535;

int64_t Clamp(int64_t v, int64_t low, int64_t high) {
  return v < low ? low : v > high ? high : v;
}

int64_t ClampToInt32(__int128 v) {
  if (v < INT32_MIN) return INT32_MIN;
  if (v > INT32_MAX) return INT32_MAX;
  return int64_t(v);
}

// Truncation toward zero, saturated; NaN gives 0. Entries are kept within 2^30 so that the
// determinant's products stay inside 64 bits.
int64_t TruncateEntry(float f) {
  if (!(f == f)) return 0;
  double d = f;
  if (d >= 1073741824.0) return 1073741824;
  if (d <= -1073741824.0) return -1073741824;
  return int64_t(d);
}

int64_t FloorMod(int64_t t, int64_t m) {
  int64_t r = t % m;
  return r < 0 ? r + m : r;
}

int64_t Fold(int64_t t) {
  int64_t r = FloorMod(t, 131072);
  return r <= 65535 ? r : 65535 - FloorMod(t, 65536);
}

int64_t RoundedRoot(double squared) {
  return int64_t(nearbyint(sqrt(squared)));
}

int64_t Angle(int64_t u, int64_t v) {
  return int64_t(nearbyint(256 * atan2(double(v), double(u))));
}

// The nearest integer to x, ties to even, for 0 <= x < 2^52: adding 2^52 leaves no fraction
// bits, so the default rounding mode does the rounding.
inline double RoundNonNegative(double x) {
  constexpr double kNoFraction = 4503599627370496.0;
  return (x + kNoFraction) - kNoFraction;
}

inline int64_t FastRoundedRoot(double squared) {
  return int64_t(RoundNonNegative(sqrt(squared)));
}

// Angle() without the library's arc tangent: the angle is folded into |t| <= tan(pi/8), where
// six terms of the arc tangent's series are within 1e-6 radians (2.1e-4 after the factor 256).
// Only when 256 times the angle lies within 1e-3 of a half can that error change the rounding;
// those points take the library's value, so the result is always Angle()'s.
inline int64_t FastAngle(int64_t u, int64_t v) {
  if (u == 0 && v == 0) return 0;
  double x = fabs(double(u)), y = fabs(double(v));
  bool steep = y > x;
  double low = steep ? x : y, high = steep ? y : x;
  double t, a;
  // atan(low / high) = pi/4 + atan((low - high) / (low + high)), with one division either way.
  if (low > 0.41421356237309503 * high) {
    t = (low - high) / (low + high);
    a = M_PI_4;
  } else {
    t = low / high;
    a = 0;
  }
  double t2 = t * t;
  a += t *
       (1 + t2 * (-1.0 / 3 + t2 * (1.0 / 5 + t2 * (-1.0 / 7 + t2 * (1.0 / 9 + t2 * (-1.0 / 11))))));
  if (steep) a = M_PI_2 - a;
  if (u < 0) a = M_PI - a;
  double s = 256 * a;
  double r = RoundNonNegative(s);
  if (fabs(fabs(s - r) - 0.5) < 1e-3) return Angle(u, v);
  return v < 0 ? -int64_t(r) : int64_t(r);
}

// t mod 65535 for 0 <= t < 2^47 without a division: 65536 leaves 1 over 65535, so the 16-bit
// pieces of t add up to the same remainder.
inline int64_t ModuloUnit(int64_t t) {
  uint64_t r = uint64_t(t);
  r = (r & 0xFFFF) + ((r >> 16) & 0xFFFF) + (r >> 32);
  r = (r & 0xFFFF) + (r >> 16);
  r = (r & 0xFFFF) + (r >> 16);
  return int64_t(r >= 65535 ? r - 65535 : r);
}

// Two channels at once: each 16-bit lane of t (at most 65025) divided by 255 with R's rounding.
inline uint32_t DivideLanesBy255(uint32_t t) {
  t += 0x00800080;
  return ((t + ((t >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
}

inline uint32_t Premultiply(uint32_t c) {
  uint32_t a = c >> 24;
  uint32_t rb = DivideLanesBy255((c & 0x00FF00FF) * a);
  // Green beside a full alpha channel, which R(255 * a) gives back as a.
  uint32_t ag = DivideLanesBy255((((c >> 8) & 255) | 0x00FF0000) * a);
  return rb | (ag << 8);
}

inline uint32_t Mix(uint32_t low, uint32_t high, uint32_t w) {
  uint32_t rest = 255 - w;
  uint32_t rb = DivideLanesBy255((high & 0x00FF00FF) * w + (low & 0x00FF00FF) * rest);
  uint32_t ag = DivideLanesBy255(((high >> 8) & 0x00FF00FF) * w + ((low >> 8) & 0x00FF00FF) * rest);
  return rb | (ag << 8);
}

inline int64_t TiledPosition(int64_t p, uint32_t n, uint8_t flags) {
  bool mirror = flags & kQdGGradientMirror, wrap = flags & kQdGGradientWrap;
  if (mirror && wrap) {
    if (n > 1) p *= n;
    return Fold(p);
  }
  if (mirror) {
    if (p >= kUnit) return (n & 1) ? p : -p;
    if (n <= 1 || p <= 0) return p;
    return Fold(p * n);
  }
  int64_t e = wrap ? FloorMod(p, 65536) : p;
  if (n > 1 && e > 0 && e < kUnit) return FloorMod(e * n, 65536);
  return e;
}

inline uint32_t ColorAt(const QdGGradientStop *stops, uint64_t count, int64_t p,
                        uint64_t *x_segment) {
  if (p <= stops[0].position) return stops[0].drawingColor;
  if (p >= stops[count - 1].position) return stops[count - 1].drawingColor;
  uint64_t i = *x_segment;
  if (i + 1 >= count) i = count - 2;
  while (p < stops[i].position && i > 0) i--;
  while (p > stops[i + 1].position && i + 2 < count) i++;
  *x_segment = i;
  uint32_t w = (uint32_t(p - stops[i].position) * stops[i].scale) >> 24;
  return Mix(stops[i].drawingColor, stops[i + 1].drawingColor, w);
}

}  // namespace

int64_t QdGGradientRawPosition(int32_t function, int64_t u, int64_t v, bool wrap) {
  double du = double(u), dv = double(v);
  int64_t au = u < 0 ? -u : u, av = v < 0 ? -v : v;
  switch (function) {
    case kQdGGradientFunctionLinear:
      return u;
    case kQdGGradientFunctionRadial: {
      double squared = du * du + dv * dv;
      if (!wrap && squared > double(kUnit) * double(kUnit)) return 65536;
      return RoundedRoot(squared);
    }
    case kQdGGradientFunctionSweep: {
      int64_t a = Angle(u, v);
      if (a < 0) a += 1608;
      return (a * 10433) >> 8;
    }
    case kQdGGradientFunctionDiamond:
      return au > av ? au : av;
    case kQdGGradientFunctionSpiral: {
      int64_t a = Angle(u, v);
      if (a > 0) a -= 1608;
      return FloorMod(RoundedRoot(du * du + dv * dv) - ((a * 10433) >> 8), kUnit);
    }
    case kQdGGradientFunctionXY:
      return int32_t(uint32_t(uint64_t(au) * uint64_t(av) / uint64_t(kUnit)));
    case kQdGGradientFunctionSqrtXY:
      return RoundedRoot(double(au) * double(av));
    default:
      return 0;
  }
}

int64_t QdGGradientTiledPosition(int64_t p, uint32_t n, uint8_t flags) {
  return TiledPosition(p, n, flags);
}

uint32_t QdGGradientColorAt(const QdGGradientStop *stops, uint64_t count, int64_t p,
                            uint64_t *x_segment) {
  return ColorAt(stops, count, p, x_segment);
}

bool QdGGradientShaderContext::create(const QdGGradientShaderSettings &settings,
                                      QdGAffineTransform device) {
  QdGAffineTransform t = QdGAffineTransformConcat(device, settings.transform);
  int64_t a = TruncateEntry(t.a), b = TruncateEntry(t.b), c = TruncateEntry(t.c);
  int64_t d = TruncateEntry(t.d), tx = TruncateEntry(t.tx), ty = TruncateEntry(t.ty);
  const QdGGradientRamp *ramp = settings.ramp;
  if (ramp == nullptr || ramp->count == 0) return false;
  stops = static_cast<QdGGradientStop *>(calloc(ramp->count, sizeof(QdGGradientStop)));
  if (stops == nullptr) return false;
  stopCount = ramp->count;
  for (uint64_t i = 0; i < stopCount; i++) {
    float scaled = ramp->offsets[i] * 65535.0f;
    stops[i].position = int32_t(Clamp(TruncateEntry(scaled), INT32_MIN, INT32_MAX));
    uint32_t color = ramp->colors[i];
    stops[i].color = color;
    stops[i].drawingColor = color;
  }
  for (uint64_t i = 0; i < stopCount; i++) {
    int64_t span = i + 1 < stopCount ? int64_t(stops[i + 1].position) - stops[i].position : 0;
    stops[i].scale = span > 0 ? uint32_t(0xFF000000u / uint64_t(span)) : 0xFF00;
  }
  repeatCount = settings.repeats < 1 ? 1 : uint32_t(settings.repeats);
  flags = (settings.mirror ? kQdGGradientMirror : 0) | (settings.wrap ? kQdGGradientWrap : 0) |
          (settings.filtered ? kQdGGradientFiltered : 0);
  int64_t det = a * d - b * c;
  if (det != 0) {
    dudx = ClampToInt32(__int128(kUnit) * d / det);
    dudy = ClampToInt32(__int128(-kUnit) * c / det);
    dvdx = ClampToInt32(__int128(-kUnit) * b / det);
    dvdy = ClampToInt32(__int128(kUnit) * a / det);
    u0 = ClampToInt32(__int128(kUnit) * (__int128(c) * ty - __int128(d) * tx) / det);
    v0 = ClampToInt32(__int128(kUnit) * (__int128(b) * tx - __int128(a) * ty) / det);
  }
  int shift = settings.filtered ? 2 : 1;
  u0 += (dudx + dudy) >> shift;
  v0 += (dvdx + dvdy) >> shift;
  function = settings.function >= 0 && settings.function <= 6 ? settings.function : -1;
  return function >= 0;
}

void QdGGradientShaderContext::destroy() {
  free(stops);
  free(samples);
  free(colorTable);
  free(mixTable);
  free(mixIndex);
  free(stopBits);
  stops = nullptr;
  samples = nullptr;
  colorTable = nullptr;
  mixTable = nullptr;
  mixIndex = nullptr;
  stopBits = nullptr;
}

bool QdGGradientShaderContext::prepareColorTable() {
  if (function < 0 || stops == nullptr || stopCount < 2) return false;
  bool premultiplied = !(flags & kQdGGradientFiltered);
  bool mixed = stopCount <= kQdGGradientMixStops;
  if (mixed) {
    mixTable = static_cast<uint32_t *>(malloc((stopCount + 1) * 256 * sizeof(uint32_t)));
    mixIndex = static_cast<uint16_t *>(malloc(65536 * sizeof(uint16_t)));
  } else {
    colorTable = static_cast<uint32_t *>(malloc(65536 * sizeof(uint32_t)));
  }
  stopBits = static_cast<uint64_t *>(calloc(65536 / 64, sizeof(uint64_t)));
  if ((mixed ? mixTable == nullptr || mixIndex == nullptr : colorTable == nullptr) ||
      stopBits == nullptr) {
    free(colorTable);
    free(mixTable);
    free(mixIndex);
    free(stopBits);
    colorTable = nullptr;
    mixTable = nullptr;
    mixIndex = nullptr;
    stopBits = nullptr;
    return false;
  }
  for (uint64_t i = 1; i + 1 < stopCount; i++) {
    int64_t position = stops[i].position;
    if (position >= 0 && position < 65536)
      stopBits[position >> 6] |= uint64_t(1) << (position & 63);
  }
  firstColor = stops[0].drawingColor;
  lastColor = stops[stopCount - 1].drawingColor;
  if (premultiplied) firstColor = Premultiply(firstColor), lastColor = Premultiply(lastColor);
  if (mixed) {
    // A position strictly between two stop positions lies in the one segment between them,
    // whichever way the walk comes; segment i + 1 of the table runs from stop i to stop i + 1.
    int32_t first = stops[0].position, last = stops[stopCount - 1].position;
    uint64_t i = 0;
    for (int32_t p = 0; p < 65536; p++) {
      if (p <= first) {
        mixIndex[p] = 0;
      } else if (p >= last) {
        mixIndex[p] = uint16_t(stopCount * 256);
      } else if ((stopBits[p >> 6] >> (p & 63)) & 1) {
        mixIndex[p] = kQdGGradientOnStop;
      } else {
        while (p > stops[i + 1].position) i++;
        uint32_t w = (uint32_t(p - stops[i].position) * stops[i].scale) >> 24;
        mixIndex[p] = uint16_t((i + 1) * 256 + w);
      }
    }
    for (uint32_t w = 0; w < 256; w++) {
      mixTable[w] = firstColor;
      mixTable[stopCount * 256 + w] = lastColor;
    }
    for (uint64_t i = 0; i + 1 < stopCount; i++)
      for (uint32_t w = 0; w < 256; w++) {
        uint32_t c = Mix(stops[i].drawingColor, stops[i + 1].drawingColor, w);
        mixTable[(i + 1) * 256 + w] = premultiplied ? Premultiply(c) : c;
      }
  } else {
    uint64_t segment = 0;
    for (int64_t p = 0; p < 65536; p++) {
      uint32_t c = ColorAt(stops, stopCount, p, &segment);
      colorTable[p] = premultiplied ? Premultiply(c) : c;
    }
  }
  return true;
}

namespace {

// The edges of the angle bins: bin a holds the angles whose 256-fold rounds to a, between the
// edge directions at (a - 0.5) / 256 and (a + 0.5) / 256; edge j + 804 lies at (j - 0.5) / 256.
struct AngleEdges {
  double cosine[1610], sine[1610];
  AngleEdges() {
    for (int j = -804; j <= 805; j++) {
      cosine[j + 804] = cos((j - 0.5) / 256);
      sine[j + 804] = sin((j - 0.5) / 256);
    }
  }
};

// Angle() for points that follow one another along a line: a point that lies clearly inside the
// bin of the point before, or of a bin beside it, takes that bin, as two cross products with
// its edges show; any other point (near an edge, near the cut at ±pi, or far round) takes
// FastAngle. The margin of 1e-9 of the point's size dwarfs the rounding of the products and of
// the library's own arc tangent, so the bin is always the one Angle() rounds to.
struct AngleTracker {
  const AngleEdges &edges;
  int64_t bin = 0;
  bool known = false;

  static const AngleEdges &Edges() {
    static const AngleEdges table;
    return table;
  }
  AngleTracker() : edges(Edges()) {}

  // Whether (x, y) lies clearly inside bin b.
  bool inside(int64_t b, double x, double y, double margin) const {
    if (b <= -804 || b >= 804) return false;
    size_t low = size_t(b + 804), high = low + 1;
    return edges.cosine[low] * y - edges.sine[low] * x > margin &&
           x * edges.sine[high] - y * edges.cosine[high] > margin;
  }
  int64_t angle(int64_t u, int64_t v) {
    double x = double(u), y = double(v);
    double margin = 1e-9 * (fabs(x) + fabs(y));
    if (known) {
      if (inside(bin, x, y, margin)) return bin;
      if (inside(bin - 1, x, y, margin)) return --bin;
      if (inside(bin + 1, x, y, margin)) return ++bin;
    }
    known = true;
    return bin = FastAngle(u, v);
  }
};

// The spiral's turn for each angle bin -804..804: what its angle takes off the radius, negated,
// so that a position is (root + turn) mod 65535.
struct SpiralTurns {
  int32_t turn[1609];
  SpiralTurns() {
    for (int64_t bin = -804; bin <= 804; bin++) {
      int64_t a = bin > 0 ? bin - 1608 : bin;
      turn[bin + 804] = int32_t(-((a * 10433) >> 8));
    }
  }
  static const SpiralTurns &Get() {
    static const SpiralTurns table;
    return table;
  }
};

// What the tracking of one run of points keeps: the edge directions, the spiral's turns, the
// first point, the step and the margin.
struct SpiralRun {
  const double *cosine, *sine;
  const int32_t *turns;
  double x0, y0, dx, dy, margin;
  // Exact: the points are integers below 2^31.
  double x(uint32_t i) const { return x0 + dx * double(i); }
  double y(uint32_t i) const { return y0 + dy * double(i); }
};

// Turns from point i on, starting in bin, for a run along which the product with the edge
// behind never falls: the points stay clearly past that edge, so only the product with the
// edge ahead (ahead, stepping by step) is watched, upwards across the bin's high edge (kUp) or
// downwards across its low one. A point clearly past the edge ahead is in the next bin when
// clearly before that bin's far edge; the next bin's edge behind then rises as the old edge
// ahead fell, so the run stays one way. Answers the first point it could not place.
template <bool kUp>
uint32_t TrackOneWay(const SpiralRun &run, uint32_t i, uint32_t n, int32_t &bin, double ahead,
                     double step, int32_t *out) {
  // Products with an edge ahead upwards are the negated ones with an edge behind.
  constexpr double kSign = kUp ? -1 : 1;
  int32_t turn = run.turns[bin + 804];
  for (; i < n; i++, ahead += step) {
    if (ahead > run.margin) {
      out[i] = turn;
      continue;
    }
    if (!(ahead < -run.margin) || (kUp ? bin >= 803 : bin <= -803)) break;
    const size_t edge = kUp ? size_t(bin + 806) : size_t(bin + 803);
    const double c = run.cosine[edge], s = run.sine[edge];
    const double next = kSign * (c * run.y(i) - s * run.x(i));
    if (!(next > run.margin)) break;
    bin += kUp ? 1 : -1;
    ahead = next;
    step = kSign * (c * run.dy - s * run.dx);
    out[i] = turn = run.turns[bin + 804];
  }
  return i;
}

// The spiral's turns of a run of points within WithinRootRange, as AngleTracker::angle gives
// their bins one by one. While the points stay clearly inside the current bin, the two cross
// products with its edges step by constant amounts; a point that crosses one edge clearly lies
// on the far side of the edge the next bin shares, so only that bin's other edge needs a fresh
// product. Where one product's step is not negative, TrackOneWay watches only the other. The
// margin is the largest any point of the run would have (|x| + |y| is convex along the run,
// so an end holds it): a point clearly inside by it is clearly inside by its own. Products and
// steps are within a few units in the last place of |x| + |y| there, and 255 steps add at most
// 2^-44 of it, far inside the margin of 10^-9.
void TrackSpiralTurns(AngleTracker &angles, int64_t u, int64_t v, int64_t du, int64_t dv,
                      uint32_t n, int32_t *out) {
  const double x0 = double(u), y0 = double(v), dx = double(du), dy = double(dv);
  const double x_end = x0 + dx * double(n - 1), y_end = y0 + dy * double(n - 1);
  const SpiralRun run{angles.edges.cosine,
                      angles.edges.sine,
                      SpiralTurns::Get().turn,
                      x0,
                      y0,
                      dx,
                      dy,
                      1e-9 * fmax(fabs(x0) + fabs(y0), fabs(x_end) + fabs(y_end))};
  const double *const cosine = run.cosine, *const sine = run.sine;
  const double margin = run.margin;
  uint32_t i = 0;
  while (i < n) {
    if (angles.known && angles.bin > -804 && angles.bin < 804) {
      int32_t bin = int32_t(angles.bin);
      size_t low = size_t(bin + 804);
      double x = run.x(i), y = run.y(i);
      double below = cosine[low] * y - sine[low] * x,
             above = x * sine[low + 1] - y * cosine[low + 1];
      double below_step = cosine[low] * dy - sine[low] * dx;
      double above_step = dx * sine[low + 1] - dy * cosine[low + 1];
      if (below_step >= 0 && above_step < 0 && below > margin) {
        i = TrackOneWay<true>(run, i, n, bin, above, above_step, out);
      } else if (above_step >= 0 && below_step < 0 && above > margin) {
        i = TrackOneWay<false>(run, i, n, bin, below, below_step, out);
      } else {
        int32_t turn = run.turns[low];
        for (; i < n; i++, below += below_step, above += above_step) {
          if (below > margin && above > margin) {
            out[i] = turn;
            continue;
          }
          x = run.x(i), y = run.y(i);
          if (above < -margin && bin < 803) {
            const double c = cosine[low + 2], s = sine[low + 2];
            const double next = x * s - y * c;
            if (next > margin) {
              bin++, low++;
              below = -above, below_step = -above_step;
              above = next, above_step = dx * s - dy * c;
              out[i] = turn = run.turns[low];
              continue;
            }
          } else if (below < -margin && bin > -803) {
            const double c = cosine[low - 1], s = sine[low - 1];
            const double next = c * y - s * x;
            if (next > margin) {
              bin--, low--;
              above = -below, above_step = -below_step;
              below = next, below_step = c * dy - s * dx;
              out[i] = turn = run.turns[low];
              continue;
            }
          }
          break;
        }
      }
      angles.bin = bin;
      if (i == n) break;
    }
    out[i] = run.turns[angles.angle(u + du * int64_t(i), v + dv * int64_t(i)) + 804];
    i++;
  }
}

// (root + turn) mod 65535 for each point, four at a time where SSE2 is there: 65536 leaves 1
// over 65535, so the 16-bit halves of a sum below 2^32 add up to the same remainder. The
// positions go to out, which tiling with one repeat leaves as they are (all lie in 0-65534).
void SpiralPositions(const int32_t *roots, const int32_t *turns, uint32_t n, int64_t *out) {
  uint32_t i = 0;
#if defined(__SSE2__)
  const __m128i low_half = _mm_set1_epi32(0xFFFF), unit = _mm_set1_epi32(int32_t(kUnit));
  const __m128i below_unit = _mm_set1_epi32(int32_t(kUnit) - 1), zero = _mm_setzero_si128();
  for (; i + 4 <= n; i += 4) {
    __m128i t = _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(roots + i)),
                              _mm_loadu_si128(reinterpret_cast<const __m128i *>(turns + i)));
    t = _mm_add_epi32(_mm_and_si128(t, low_half), _mm_srli_epi32(t, 16));
    t = _mm_add_epi32(_mm_and_si128(t, low_half), _mm_srli_epi32(t, 16));
    t = _mm_sub_epi32(t, _mm_and_si128(_mm_cmpgt_epi32(t, below_unit), unit));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm_unpacklo_epi32(t, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i + 2), _mm_unpackhi_epi32(t, zero));
  }
#endif
  for (; i < n; i++) out[i] = (uint32_t(roots[i]) + uint32_t(turns[i])) % uint32_t(kUnit);
}

// Whether every point of a run of n stepped from (u, v) by (du, dv) lies within ±2^30. There
// the coordinates need no clamping, stepping them as doubles is exact, and every root fits in
// 32 bits, so RootPositions may take the run.
inline bool WithinRootRange(int64_t u, int64_t v, int64_t du, int64_t dv, uint32_t n) {
  constexpr int64_t kLimit = int64_t(1) << 30;
  int64_t u_end = u + du * int64_t(n - 1), v_end = v + dv * int64_t(n - 1);
  return u >= -kLimit && u <= kLimit && v >= -kLimit && v <= kLimit && u_end >= -kLimit &&
         u_end <= kLimit && v_end >= -kLimit && v_end <= kLimit;
}

// The rounded roots of a run of points within WithinRootRange, two at a time where SSE2 is
// there: √(u² + v²) for the radial function (65536 beyond the ramp when !wrap) and the spiral's
// radius, √(|u|·|v|) for sqrtxy. Each root comes from the same double operations as in
// RawPosition, so the results are the same.
template <int32_t kFunction>
void RootPositions(int64_t u, int64_t v, int64_t du, int64_t dv, uint32_t n, bool wrap,
                   int32_t *out) {
  constexpr double kNoFraction = 4503599627370496.0;
  constexpr double kBeyond = double(kUnit) * double(kUnit);
  uint32_t i = 0;
#if defined(__SSE2__)
  __m128d uu = _mm_set_pd(double(u + du), double(u)), vv = _mm_set_pd(double(v + dv), double(v));
  const __m128d step_u = _mm_set1_pd(2.0 * double(du)), step_v = _mm_set1_pd(2.0 * double(dv));
  const __m128d no_fraction = _mm_set1_pd(kNoFraction), beyond = _mm_set1_pd(kBeyond);
  const __m128d outside = _mm_set1_pd(65536.0), sign = _mm_set1_pd(-0.0);
  for (; i + 2 <= n; i += 2) {
    __m128d squared;
    if constexpr (kFunction == kQdGGradientFunctionSqrtXY)
      squared = _mm_mul_pd(_mm_andnot_pd(sign, uu), _mm_andnot_pd(sign, vv));
    else
      squared = _mm_add_pd(_mm_mul_pd(uu, uu), _mm_mul_pd(vv, vv));
    __m128d root = _mm_sub_pd(_mm_add_pd(_mm_sqrt_pd(squared), no_fraction), no_fraction);
    if (kFunction == kQdGGradientFunctionRadial && !wrap) {
      __m128d far = _mm_cmpgt_pd(squared, beyond);
      root = _mm_or_pd(_mm_and_pd(far, outside), _mm_andnot_pd(far, root));
    }
    _mm_storel_epi64(reinterpret_cast<__m128i *>(out + i), _mm_cvttpd_epi32(root));
    uu = _mm_add_pd(uu, step_u);
    vv = _mm_add_pd(vv, step_v);
  }
  u += du * int64_t(i);
  v += dv * int64_t(i);
#endif
  for (; i < n; i++, u += du, v += dv) {
    double squared = kFunction == kQdGGradientFunctionSqrtXY
                         ? fabs(double(u)) * fabs(double(v))
                         : double(u) * double(u) + double(v) * double(v);
    if (kFunction == kQdGGradientFunctionRadial && !wrap && squared > kBeyond)
      out[i] = 65536;
    else
      out[i] = int32_t(FastRoundedRoot(squared));
  }
}

// TiledPosition over a run of raw positions that fit in 32 bits, with the mirror and wrap flags
// fixed at compile time so that the common tilings come down to a mask or a copy.
template <uint8_t kFlags>
void TileRun(const int32_t *raw, uint32_t n, uint32_t repeats, int64_t *out) {
  if constexpr (kFlags == kQdGGradientWrap) {
    if (repeats <= 1) {
      for (uint32_t i = 0; i < n; i++) out[i] = raw[i] & 0xFFFF;
      return;
    }
  } else if constexpr (kFlags == 0) {
    if (repeats <= 1) {
      for (uint32_t i = 0; i < n; i++) out[i] = raw[i];
      return;
    }
  }
  for (uint32_t i = 0; i < n; i++) out[i] = TiledPosition(raw[i], repeats, kFlags);
}

void TileRun(const int32_t *raw, uint32_t n, uint32_t repeats, uint8_t flags, int64_t *out) {
  switch (flags & (kQdGGradientMirror | kQdGGradientWrap)) {
    case 0:
      return TileRun<0>(raw, n, repeats, out);
    case kQdGGradientMirror:
      return TileRun<kQdGGradientMirror>(raw, n, repeats, out);
    case kQdGGradientWrap:
      return TileRun<kQdGGradientWrap>(raw, n, repeats, out);
    default:
      return TileRun<kQdGGradientMirror | kQdGGradientWrap>(raw, n, repeats, out);
  }
}

// Raw positions as QdGGradientRawPosition gives them, with the function fixed at compile time
// and the roots and angles taken by the fast forms above.
template <int32_t kFunction>
inline int64_t RawPosition(int64_t u, int64_t v, bool wrap, AngleTracker &angles) {
  int64_t au = u < 0 ? -u : u, av = v < 0 ? -v : v;
  if constexpr (kFunction == kQdGGradientFunctionLinear) {
    return u;
  } else if constexpr (kFunction == kQdGGradientFunctionRadial) {
    double squared = double(u) * double(u) + double(v) * double(v);
    if (!wrap && squared > double(kUnit) * double(kUnit)) return 65536;
    return FastRoundedRoot(squared);
  } else if constexpr (kFunction == kQdGGradientFunctionSweep) {
    int64_t a = angles.angle(u, v);
    if (a < 0) a += 1608;
    return (a * 10433) >> 8;
  } else if constexpr (kFunction == kQdGGradientFunctionDiamond) {
    return au > av ? au : av;
  } else if constexpr (kFunction == kQdGGradientFunctionSpiral) {
    int64_t a = angles.angle(u, v);
    if (a > 0) a -= 1608;
    double squared = double(u) * double(u) + double(v) * double(v);
    return ModuloUnit(FastRoundedRoot(squared) - ((a * 10433) >> 8));
  } else if constexpr (kFunction == kQdGGradientFunctionXY) {
    return int32_t(uint32_t(uint64_t(au) * uint64_t(av) / uint64_t(kUnit)));
  } else {
    return FastRoundedRoot(double(au) * double(av));
  }
}

// The colours of tiled positions through the colour table, exactly as the stop walk would give
// them: a position strictly inside a segment has one colour whatever segment the walk starts
// from, and leaves the walk in that segment, so only the last such position is kept and the
// walk catches up with it when a position on an inner stop needs the walk's state.
struct TableLookup {
  const QdGGradientShaderContext &g;
  uint64_t *segment;
  int64_t pending = -1;
  uint32_t colorAt(int64_t p, bool premultiplied) {
    const QdGGradientStop *stops = g.stops;
    if (p <= stops[0].position) return g.firstColor;
    if (p >= stops[g.stopCount - 1].position) return g.lastColor;
    if (g.colorTable != nullptr && uint64_t(p) < 65536 && !((g.stopBits[p >> 6] >> (p & 63)) & 1)) {
      pending = p;
      return g.colorTable[p];
    }
    settle();
    uint32_t c = ColorAt(stops, g.stopCount, p, segment);
    return premultiplied ? Premultiply(c) : c;
  }
  void settle() {
    if (pending >= 0) ColorAt(g.stops, g.stopCount, pending, segment);
    pending = -1;
  }
};

// The colours of positions[i..n) through the segment tables, up to the first position that
// lies outside them or on an inner stop; answers its index (n when none). Kept apart so that
// its few pointers stay in registers.
[[gnu::noinline]] uint32_t MixedColors(const int64_t *positions, uint32_t i, uint32_t n,
                                       const uint16_t *index, const uint32_t *mix, uint32_t *out) {
  for (; i < n; i++) {
    int64_t p = positions[i];
    if (uint64_t(p) >= 65536) break;
    uint32_t entry = index[p];
    if (entry == kQdGGradientOnStop) break;
    out[i] = mix[entry];
  }
  return i;
}

// Ramp colours of count points stepped from (u, v) by (du, dv), premultiplied when
// kPremultiplied. The gradient coordinate is clamped to 32 bits before the function sees it, as
// in a 32-bit implementation that does not overflow. Positions are taken a block at a time
// before their colours, so that the roots and angles of neighbouring points overlap.
template <int32_t kFunction, bool kPremultiplied>
void ShadePoints(const QdGGradientShaderContext &g, int64_t u, int64_t v, int64_t du, int64_t dv,
                 uint32_t *out, uint32_t count, uint64_t *segment) {
  // Copies, so that the stores into the block cannot make the compiler read them again.
  const uint8_t flags = g.flags;
  const uint32_t repeats = g.repeatCount;
  const bool wrap = flags & kQdGGradientWrap;
  constexpr uint32_t kBlock = 256;
  int64_t positions[kBlock];
  TableLookup table{g, segment};
  // Positions strictly between these lie inside the colour table and strictly between the
  // ramp's end stops; unless they fall on an inner stop, their colour is the table's.
  const int64_t inner_low = g.stopCount ? (g.stops[0].position < -1 ? -1 : g.stops[0].position) : 0;
  const int64_t inner_high = g.stopCount ? Clamp(g.stops[g.stopCount - 1].position, -1, 65536) : 0;
  const uint32_t *const colors = g.colorTable;
  const uint64_t *const stop_bits = g.stopBits;
  const uint16_t *const mix_index = g.mixIndex;
  const int64_t first_position = g.stopCount ? g.stops[0].position : 0;
  const int64_t last_position = g.stopCount ? g.stops[g.stopCount - 1].position : 0;
  AngleTracker angles;
  // Without a table a point at the same tiled position as the one before takes its colour
  // again: whole runs beyond the ramp's ends cost no interpolation.
  int64_t last_p = INT64_MIN;
  uint32_t last = 0;
  for (uint32_t start = 0; start < count; start += kBlock) {
    uint32_t n = count - start < kBlock ? count - start : kBlock;
    constexpr bool kRooted = kFunction == kQdGGradientFunctionRadial ||
                             kFunction == kQdGGradientFunctionSpiral ||
                             kFunction == kQdGGradientFunctionSqrtXY;
    if (kRooted && WithinRootRange(u, v, du, dv, n)) {
      int32_t roots[kBlock];
      RootPositions<kFunction>(u, v, du, dv, n, wrap, roots);
      if constexpr (kFunction == kQdGGradientFunctionSpiral) {
        // Roots and turns stay below 2^31 within the root range, so their sum fits 32 bits.
        int32_t turns[kBlock];
        TrackSpiralTurns(angles, u, v, du, dv, n, turns);
        SpiralPositions(roots, turns, n, positions);
        if (repeats > 1) {
          for (uint32_t i = 0; i < n; i++) roots[i] = int32_t(positions[i]);
          TileRun(roots, n, repeats, flags, positions);
        }
      } else {
        TileRun(roots, n, repeats, flags, positions);
      }
      u += du * int64_t(n);
      v += dv * int64_t(n);
    } else {
      for (uint32_t i = 0; i < n; i++, u += du, v += dv) {
        int64_t p = RawPosition<kFunction>(Clamp(u, INT32_MIN, INT32_MAX),
                                           Clamp(v, INT32_MIN, INT32_MAX), wrap, angles);
        positions[i] = TiledPosition(p, repeats, flags);
      }
    }
    if (g.mixTable != nullptr) {
      // The walk's segment matters only at a position on a stop, and then only the last
      // position strictly inside the ramp before it moved the walk; settled is the index up to
      // which the walk has caught up.
      uint32_t settled = 0;
      auto catch_up = [&](uint32_t end) {
        for (uint32_t j = end; j > settled; j--) {
          int64_t q = positions[j - 1];
          if (q > first_position && q < last_position) {
            ColorAt(g.stops, g.stopCount, q, segment);
            break;
          }
        }
        settled = end;
      };
      for (uint32_t i = 0; i < n; i++) {
        i = MixedColors(positions, i, n, mix_index, g.mixTable, out + start);
        if (i == n) break;
        int64_t p = positions[i];
        if (p <= first_position) {
          out[start + i] = g.firstColor;
        } else if (p >= last_position) {
          out[start + i] = g.lastColor;
        } else {
          catch_up(i);
          uint32_t c = ColorAt(g.stops, g.stopCount, p, segment);
          out[start + i] = kPremultiplied ? Premultiply(c) : c;
          settled = i + 1;
        }
      }
      catch_up(n);
      continue;
    }
    if (g.colorTable != nullptr) {
      for (uint32_t i = 0; i < n; i++) {
        int64_t p = positions[i];
        if (p > inner_low && p < inner_high && !((stop_bits[p >> 6] >> (p & 63)) & 1)) {
          table.pending = p;
          out[start + i] = colors[p];
        } else {
          out[start + i] = table.colorAt(p, kPremultiplied);
        }
      }
      continue;
    }
    for (uint32_t i = 0; i < n; i++) {
      int64_t p = positions[i];
      if (p != last_p) {
        last = ColorAt(g.stops, g.stopCount, p, segment);
        if (kPremultiplied) last = Premultiply(last);
        last_p = p;
      }
      out[start + i] = last;
    }
  }
  table.settle();
}

// Each pixel of the span from its four straight samples, two in each row: every channel is their
// sum (at most 1020, within a 16-bit lane) over 4, then premultiplied. SSE2 takes four pixels at
// a time with the same rounding, R(c * a) for each colour channel and the alpha kept.
void AverageSamples(const uint32_t *top, const uint32_t *bottom, uint32_t *span, uint32_t count) {
  uint32_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
  const __m128i colour_lanes = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
  const __m128i full_alpha = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
  // Two pixels' averages, one in each half of the lanes, from their four samples per row.
  auto average_pair = [&](__m128i upper, __m128i lower) {
    __m128i first = _mm_add_epi16(_mm_unpacklo_epi8(upper, zero), _mm_unpacklo_epi8(lower, zero));
    __m128i second = _mm_add_epi16(_mm_unpackhi_epi8(upper, zero), _mm_unpackhi_epi8(lower, zero));
    first = _mm_add_epi16(first, _mm_srli_si128(first, 8));
    second = _mm_add_epi16(second, _mm_srli_si128(second, 8));
    __m128i sums = _mm_unpacklo_epi64(first, second);
    __m128i c = _mm_srli_epi16(sums, 2);
    __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(c, 0xFF), 0xFF);
    __m128i factor = _mm_or_si128(_mm_and_si128(alpha, colour_lanes), full_alpha);
    __m128i t = _mm_add_epi16(_mm_mullo_epi16(c, factor), half);
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
  };
  for (; i + 4 <= count; i += 4) {
    const __m128i *upper = reinterpret_cast<const __m128i *>(top + 2 * i);
    const __m128i *lower = reinterpret_cast<const __m128i *>(bottom + 2 * i);
    __m128i pair0 = average_pair(_mm_loadu_si128(upper), _mm_loadu_si128(lower));
    __m128i pair1 = average_pair(_mm_loadu_si128(upper + 1), _mm_loadu_si128(lower + 1));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(span + i), _mm_packus_epi16(pair0, pair1));
  }
#endif
  for (; i < count; i++) {
    const uint32_t q0 = top[2 * i], q1 = top[2 * i + 1];
    const uint32_t q2 = bottom[2 * i], q3 = bottom[2 * i + 1];
    uint32_t rb = (q0 & 0x00FF00FF) + (q1 & 0x00FF00FF) + (q2 & 0x00FF00FF) + (q3 & 0x00FF00FF);
    uint32_t ag = ((q0 >> 8) & 0x00FF00FF) + ((q1 >> 8) & 0x00FF00FF) + ((q2 >> 8) & 0x00FF00FF) +
                  ((q3 >> 8) & 0x00FF00FF);
    span[i] = Premultiply(((rb >> 2) & 0x00FF00FF) | (((ag >> 2) & 0x00FF00FF) << 8));
  }
}

using ShadeProcedure = void (*)(const QdGGradientShaderContext &, int64_t, int64_t, int64_t,
                                int64_t, uint32_t *, uint32_t, uint64_t *);

template <bool kPremultiplied>
ShadeProcedure ProcedureFor(int32_t function) {
  switch (function) {
    case kQdGGradientFunctionLinear:
      return ShadePoints<kQdGGradientFunctionLinear, kPremultiplied>;
    case kQdGGradientFunctionRadial:
      return ShadePoints<kQdGGradientFunctionRadial, kPremultiplied>;
    case kQdGGradientFunctionSweep:
      return ShadePoints<kQdGGradientFunctionSweep, kPremultiplied>;
    case kQdGGradientFunctionDiamond:
      return ShadePoints<kQdGGradientFunctionDiamond, kPremultiplied>;
    case kQdGGradientFunctionSpiral:
      return ShadePoints<kQdGGradientFunctionSpiral, kPremultiplied>;
    case kQdGGradientFunctionXY:
      return ShadePoints<kQdGGradientFunctionXY, kPremultiplied>;
    default:
      return ShadePoints<kQdGGradientFunctionSqrtXY, kPremultiplied>;
  }
}

}  // namespace

void QdGGradientShaderContext::shadeSpan(int32_t x, int32_t y, uint32_t *span, uint32_t count) {
  if (function < 0 || stops == nullptr || count == 0) {
    memset(span, 0, size_t(count) * 4);
    return;
  }
  int64_t u_row = u0 + dudy * y, v_row = v0 + dvdy * y;
  uint64_t segment = 0;
  if (!(flags & kQdGGradientFiltered)) {
    ProcedureFor<true>(function)(*this, u_row + x * dudx, v_row + x * dvdx, dudx, dvdx, span, count,
                                 &segment);
    return;
  }
  if (sampleRowLength < 2 * uint64_t(count)) {
    uint32_t *grown = static_cast<uint32_t *>(realloc(samples, size_t(count) * 4 * 4));
    if (grown == nullptr) {
      memset(span, 0, size_t(count) * 4);
      return;
    }
    samples = grown;
    sampleRowLength = 2 * count;
  }
  int64_t hdudx = dudx / 2, hdudy = dudy / 2, hdvdx = dvdx / 2, hdvdy = dvdy / 2;
  ShadeProcedure shade = ProcedureFor<false>(function);
  uint32_t *rows[2] = {samples, samples + sampleRowLength};
  for (int s = 0; s < 2; s++) {
    int64_t kx = 2 * int64_t(x);
    shade(*this, u_row + s * hdudy + kx * hdudx, v_row + s * hdvdy + kx * hdvdx, hdudx, hdvdx,
          rows[s], 2 * count, &segment);
  }
  AverageSamples(rows[0], rows[1], span, count);
}

// The Cairo side: a raster source that shades the requested device rectangle.

namespace {

struct GradientSource {
  QdGGradientShaderSettings settings;
  const QdGPaint *owner;
  QdGAffineTransform device;
  int32_t x, y;  // device pixel of the pattern's origin
};

cairo_user_data_key_t kGradientSourceKey;

// A table costs 65536 interpolations; below this many points it would not pay back.
constexpr uint64_t kColorTableThreshold = 1 << 19;

void DestroySource(void *data) {
  auto *source = static_cast<GradientSource *>(data);
  const_cast<QdGPaint *>(source->owner)->release();
  delete source;
}

cairo_surface_t *AcquireShadedSurface(cairo_pattern_t *, void *data, cairo_surface_t *,
                                      const cairo_rectangle_int_t *extents) {
  auto *source = static_cast<GradientSource *>(data);
  cairo_surface_t *surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, extents->width, extents->height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return surface;
  QdGGradientShaderContext context;
  if (context.create(source->settings, source->device)) {
    uint64_t points = uint64_t(extents->width) * uint64_t(extents->height);
    if (source->settings.filtered) points *= 4;
    if (points >= kColorTableThreshold) context.prepareColorTable();
    uint8_t *pixels = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int row = 0; row < extents->height; row++) {
      context.shadeSpan(source->x + extents->x, source->y + extents->y + row,
                        reinterpret_cast<uint32_t *>(pixels + size_t(row) * stride),
                        uint32_t(extents->width));
    }
  }
  context.destroy();
  cairo_surface_mark_dirty(surface);
  cairo_surface_set_device_offset(surface, -extents->x, -extents->y);
  return surface;
}

void ReleaseShadedSurface(cairo_pattern_t *, void *, cairo_surface_t *surface) {
  cairo_surface_destroy(surface);
}

}  // namespace

bool QdGGradientShaderCreatePattern(const QdGGradientShaderSettings &settings,
                                    const QdGPaint *owner, QdGAffineTransform device,
                                    QdGIntegerRectangle area, cairo_pattern_t **r_pattern) {
  int width = area.width == 0 ? 1 : int(area.width > 32767 ? 32767 : area.width);
  int height = area.height == 0 ? 1 : int(area.height > 32767 ? 32767 : area.height);
  GradientSource *source =
      new (std::nothrow) GradientSource{settings, owner, device, area.x, area.y};
  if (source == nullptr) return false;
  const_cast<QdGPaint *>(owner)->retain();
  cairo_pattern_t *pattern =
      cairo_pattern_create_raster_source(source, CAIRO_CONTENT_COLOR_ALPHA, width, height);
  if (cairo_pattern_set_user_data(pattern, &kGradientSourceKey, source, DestroySource) !=
      CAIRO_STATUS_SUCCESS) {
    DestroySource(source);
    cairo_pattern_destroy(pattern);
    return false;
  }
  cairo_raster_source_pattern_set_acquire(pattern, AcquireShadedSurface, ReleaseShadedSurface);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
  // The pattern's pixels are device pixels from the area's corner; it is set as the source
  // with no user transform in force.
  cairo_matrix_t matrix;
  cairo_matrix_init_translate(&matrix, -area.x, -area.y);
  cairo_pattern_set_matrix(pattern, &matrix);
  if (cairo_pattern_status(pattern) != CAIRO_STATUS_SUCCESS) {
    cairo_pattern_destroy(pattern);
    return false;
  }
  *r_pattern = pattern;
  return true;
}
