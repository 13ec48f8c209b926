// Scaling, rotation, flips and opaque bounds of 32-bit bitmaps. Nearest and bilinear scaling and
// both rotations work in integer fixed point with two channels per multiplication; only the
// spline works in doubles, over work arrays made once per scaling, with the four channels of a
// pixel (and several columns) resampled together.
#include "engine/image/bitmap_transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

// The stride counts bytes, not pixels, so the step to a row goes through a byte pointer. The
// product is taken in 64 bits, so a large row times stride doesn't wrap.
const uint32_t *RowOf(const uint32_t *pixels, uint32_t stride, uint32_t row) {
  return reinterpret_cast<const uint32_t *>(reinterpret_cast<const uint8_t *>(pixels) +
                                            uint64_t(row) * stride);
}

uint32_t *RowOf(uint32_t *pixels, uint32_t stride, uint32_t row) {
  return reinterpret_cast<uint32_t *>(reinterpret_cast<uint8_t *>(pixels) + uint64_t(row) * stride);
}

// The four corners weighted out of 255 by the 8-bit fractions fx, fy; two channels per lane
// word, each rounded and divided by 255.
uint32_t Blend(uint32_t top_left, uint32_t top_right, uint32_t bottom_left, uint32_t bottom_right,
               uint32_t fx, uint32_t fy) {
  // This is fx * fy / 255 rounded, without a division. With fx = fy = 128, c is 16512, c / 256 is
  // 64, and 16576 >> 8 gives 64 (the exact value is 64.25).
  uint32_t c = fx * fy + 128;
  uint32_t w11 = (c + c / 256) >> 8;
  // The other three weights come from w11 by subtraction, so the four add up to exactly 255
  // whatever w11 was rounded to. For fx = fy = 128 they are 63, 64, 64 and 64. The intermediate
  // unsigned wrap in w00 cancels out.
  uint32_t w10 = fx - w11, w01 = fy - w11, w00 = 255 - fx - fy + w11;
  auto lanes = [&](uint32_t mask, uint32_t shift) {
    // Two 8-bit channels sit 16 bits apart. As the weights total 255, a channel's sum is at most
    // 255 * 255 + 128 = 65153, which fits its 16 bits and can't carry into its neighbour.
    uint32_t sum = w00 * (top_left >> shift & mask) + w10 * (top_right >> shift & mask) +
                   w01 * (bottom_left >> shift & mask) + w11 * (bottom_right >> shift & mask) +
                   0x00800080;
    // Adding the high byte of each half before the shift turns a division by 256 into one by 255.
    // Four corners of 200 give 51128, then 51327 >> 8 = 200, so flat areas keep their value.
    return ((sum + (sum >> 8 & 0x00FF00FF)) >> 8 & 0x00FF00FF) << shift;
  };
  // The first call handles blue and red, the second green and alpha, shifted down into the same
  // two positions and back up afterwards.
  return lanes(0x00FF00FF, 0) | lanes(0x00FF00FF, 8);
}

double ChannelAt(const uint8_t *base, uint32_t index, uint32_t step, uint32_t shift) {
  uint32_t word;
  // The step is in bytes and need not keep the words aligned, so the word is copied out rather
  // than read through a cast pointer.
  memcpy(&word, base + uint64_t(index) * step, 4);
  return double(word >> shift & 0xFF) / 255.0;
}

// The new byte is ORed in and the other channels stay as they are, so the target channel must be
// zero beforehand: storing 0x0F over 0xF0 would leave 0xFF.
void StoreChannel(uint8_t *base, uint32_t index, uint32_t step, uint32_t shift, double value) {
  value = std::clamp(value, 0.0, 1.0);
  uint32_t word;
  memcpy(&word, base + uint64_t(index) * step, 4);
  word |= uint32_t(value * 255 + 0.5) << shift;
  memcpy(base + uint64_t(index) * step, &word, 4);
}

// The natural cubic spline through L interleaved series at once (sample i of lane l at
// v[i * L + l]): the derivatives into d (same layout), with q (n doubles) as the elimination's
// scratch, which depends on n alone. Each lane goes through exactly the arithmetic of a single
// series, so the lanes' results do not depend on how many are solved together.
template <uint32_t L>
void SolveDerivatives(const double *v, uint32_t n, double *d, double *q) {
  // Backwards: D(i) = d[i] - q[i] D(i - 1).
  uint32_t last = n - 1;
  // The last equation is 2 D(n-1) + D(n-2) = 3 (v[n-1] - v[n-2]), which makes the curvature zero
  // at the end. Divided by 2 it gives this value and the 0.5 in q. At least two samples are
  // needed.
  for (uint32_t l = 0; l < L; ++l)
    d[last * L + l] = 3 * (v[last * L + l] - v[(last - 1) * L + l]) / 2;
  q[last] = 0.5;
  for (uint32_t i = last; i-- > 0;) {
    // Inner equations read D(i-1) + 4 D(i) + D(i+1) = 3 (v[i+1] - v[i-1]). The first has no left
    // neighbour: its factor is 2, and `behind` below stays on sample 0.
    double b = i == 0 ? 2 : 4, a = i == 0 ? 0 : 1;
    // Each q stays between 0 and 0.5, so the pivot is at least 1.5 and the divisions below can't
    // meet a zero.
    double pivot = b - q[i + 1];
    const double *ahead = v + size_t(i + 1) * L, *behind = v + size_t(i == 0 ? 0 : i - 1) * L;
    for (uint32_t l = 0; l < L; ++l) {
      double r = 3 * (ahead[l] - behind[l]);
      d[i * L + l] = (r - d[(i + 1) * L + l]) / pivot;
    }
    q[i] = a / pivot;
  }
  // q[0] is 0, so d[0] is already final and each later value needs only the finished one before
  // it; the order must be ascending. The series 0, 1, 0 ends with the derivatives 1.5, 0 and -1.5.
  for (uint32_t i = 1; i < n; ++i)
    for (uint32_t l = 0; l < L; ++l) d[i * L + l] -= q[i] * d[(i - 1) * L + l];
}

// One cubic piece, a + b s + c s² + d s³, for s from 0 to 1 between two neighbouring samples.
// integral(s) is the area from 0 to s, so a partial span is the difference of two calls.
struct Segment {
  double a, b, c, d;
  double at(double s) const { return a + s * (b + s * (c + s * d)); }
  double integral(double s) const { return s * (a + s * (b / 2 + s * (c / 3 + s * d / 4))); }
};

template <uint32_t L>
Segment SegmentOf(const double *v, const double *d, uint32_t i, uint32_t l) {
  // The coefficients make the piece meet both samples with both derivatives. From 0 to 1 with
  // derivatives 1.5 and 0 they are 0, 1.5, 0 and -0.5, so at(1) = 1 and at(0.5) = 0.6875.
  double v0 = v[i * L + l], v1 = v[(i + 1) * L + l], d0 = d[i * L + l], d1 = d[(i + 1) * L + l];
  return {v0, d0, 3 * (v1 - v0) - 2 * d0 - d1, 2 * (v0 - v1) + d0 + d1};
}

// Where a position falls: its segment and the fraction within it, kept inside the last one.
void Locate(double position, uint32_t n, uint32_t *r_segment, double *r_fraction) {
  double whole = std::floor(position);
  double fraction = position - whole;
  // A tiny fraction is rounding noise from the multiplied step, so the position counts as lying on
  // the sample itself.
  if (fraction < 1e-8) fraction = 0;
  // No segment starts at the last sample, so the end of the series is expressed as the end of the
  // segment before it. With five samples, position 4 becomes segment 3, fraction 1.
  if (whole >= double(n - 1)) {
    *r_segment = n - 2, *r_fraction = 1;
    return;
  }
  *r_segment = uint32_t(whole), *r_fraction = fraction;
}

// The integral of each lane's spline from `from` to `to`, into sums[0..L-1].
template <uint32_t L>
void IntegrateSpline(const double *v, const double *d, uint32_t n, double from, double to,
                     double *sums) {
  uint32_t i0, i1;
  double f0, f1;
  Locate(from, n, &i0, &f0);
  Locate(to, n, &i1, &f1);
  for (uint32_t l = 0; l < L; ++l) {
    // Both ends lie in one piece, so the area is the difference of its two partial integrals.
    if (i0 == i1) {
      Segment s = SegmentOf<L>(v, d, i0, l);
      sums[l] = s.integral(f1) - s.integral(f0);
      continue;
    }
    // Otherwise the span is the rest of the first piece, the whole pieces between and the start of
    // the last. From 0.75 to 2.5 that is segment 0 from 0.75, all of segment 1, and segment 2 up
    // to 0.5.
    Segment first = SegmentOf<L>(v, d, i0, l);
    double sum = first.integral(1) - first.integral(f0);
    for (uint32_t i = i0 + 1; i < i1; ++i) sum += SegmentOf<L>(v, d, i, l).integral(1);
    sums[l] = sum + SegmentOf<L>(v, d, i1, l).integral(f1);
  }
}

// Resamples L interleaved series of n samples to m samples each, handing each output's L values
// to put(k, lanes): copies, a constant, a mean, a line, or the spline (evaluated when enlarging,
// averaged over each output's span when shrinking). d holds n × L doubles of work, q n.
template <uint32_t L, typename Put>
void ResampleLanes(const double *v, uint32_t n, uint32_t m, double *d, double *q, Put put) {
  double lanes[L];
  // The order of the cases matters. Equal counts come first so that samples pass through
  // unchanged, and the short series are dealt with before the spline, whose system is then solved
  // for three samples or more.
  if (n == m) {
    for (uint32_t k = 0; k < m; ++k) put(k, v + size_t(k) * L);
  } else if (n == 1) {
    for (uint32_t k = 0; k < m; ++k) put(k, v);
  } else if (m == 1) {
    for (uint32_t l = 0; l < L; ++l) {
      double sum = 0;
      // A single output is the plain mean of the samples, not the area under the curve.
      for (uint32_t i = 0; i < n; ++i) sum += v[i * L + l];
      lanes[l] = sum / n;
    }
    put(0, lanes);
  } else if (n == 2) {
    for (uint32_t k = 0; k < m; ++k) {
      // m is at least 3 here when there is output, so m - 1 isn't zero. For m = 5 the second
      // sample's share is 0, 0.25, 0.5, 0.75 and 1, so both samples are hit exactly.
      for (uint32_t l = 0; l < L; ++l) lanes[l] = v[l] + k * (v[L + l] - v[l]) / (m - 1);
      put(k, lanes);
    }
  } else {
    SolveDerivatives<L>(v, n, d, q);
    // The curve's length of n - 1 is cut into m equal spans. Shrinking 5 samples to 2 gives a step
    // of 2, with output 0 covering positions 0 to 2 and output 1 covering 2 to 4.
    double step = double(n - 1) / m;
    for (uint32_t k = 0; k < m; ++k) {
      if (n < m) {
        // An enlarged output takes the curve at the start of its span. Going from 3 samples to 4,
        // the positions are 0, 0.5, 1 and 1.5.
        double position = k * step;
        uint32_t segment = uint32_t(position);
        double fraction = position - segment;
        // Rounding can leave a position a hair below a whole sample, so it is moved to the start
        // of the next segment. The test segment + 2 < n keeps the result on a segment that exists.
        if (fraction >= 0.99999999 && segment + 2 < n) ++segment, fraction = 0;
        // The last valid segment is n - 2, since a segment also reads the sample after it.
        if (segment >= n - 1) segment = n - 2, fraction = position - segment;
        for (uint32_t l = 0; l < L; ++l) lanes[l] = SegmentOf<L>(v, d, segment, l).at(fraction);
      } else {
        IntegrateSpline<L>(v, d, n, k * step, (k + 1) * step, lanes);
        // The area divided by the span's length is the curve's mean over that span.
        for (uint32_t l = 0; l < L; ++l) lanes[l] /= step;
      }
      put(k, lanes);
    }
  }
}

// A spline can swing past the range of its samples. Without the clamp, a value above 1 would spill
// into the next channel once shifted, and converting a negative double to unsigned is undefined.
uint32_t ChannelByte(double value) {
  return uint32_t(std::clamp(value, 0.0, 1.0) * 255 + 0.5);
}

// The channels of a pixel word as lanes, in the order red, green, blue, alpha.
constexpr uint32_t kChannelShifts[] = {16, 8, 0, 24};

void LoadPixel(uint32_t word, double *lanes) {
  for (uint32_t c = 0; c < 4; ++c) lanes[c] = double(word >> kChannelShifts[c] & 0xFF) / 255.0;
}

// Builds the whole word from zero, so unlike StoreChannel it replaces what the destination held.
uint32_t StorePixel(const double *lanes) {
  uint32_t word = 0;
  for (uint32_t c = 0; c < 4; ++c) word |= ChannelByte(lanes[c]) << kChannelShifts[c];
  return word;
}

// The flags are carried over because the caller only moves pixels about and creates no new alpha
// values. RotateBy, which brings in a background, sets its own.
bool NewBitmapLike(uint32_t width, uint32_t height, const QdImageBitmap *flags_from,
                   QdImageBitmap **r_bitmap) {
  if (!QdImageBitmapCreate(width, height, r_bitmap)) return false;
  (*r_bitmap)->hasTransparency = flags_from->hasTransparency;
  (*r_bitmap)->hasPartialAlpha = flags_from->hasPartialAlpha;
  return true;
}

// An exact quarter turn count (1, 2 or 3) counter-clockwise.
bool Turn(const QdImageBitmap *source, uint32_t quarters, QdImageBitmap **r_bitmap) {
  uint32_t w = source->width, h = source->height;
  // A quarter or three-quarter turn exchanges width and height; a half turn keeps them.
  bool swap = quarters != 2;
  QdImageBitmap *result;
  if (!NewBitmapLike(swap ? h : w, swap ? w : h, source, &result)) return false;
  for (uint32_t y = 0; y < h; ++y) {
    const uint32_t *row = QdImageBitmapRow(source, y);
    for (uint32_t x = 0; x < w; ++x) {
      // For a 3 × 2 source, one quarter sends the top right pixel (2, 0) to (0, 0), two quarters
      // send (0, 0) to (2, 1), and three send (0, 0) to (1, 0).
      uint32_t tx, ty;
      if (quarters == 1)
        tx = y, ty = w - 1 - x;
      else if (quarters == 2)
        tx = w - 1 - x, ty = h - 1 - y;
      else
        tx = h - 1 - y, ty = x;
      QdImageBitmapRow(result, ty)[tx] = row[x];
    }
  }
  *r_bitmap = result;
  return true;
}

// The frame both small-angle rotations walk: the result's size and the 8.8 source position of
// its first pixel, with the steps along a row (C, S) and down the rows (-S, C).
struct RotationWalk {
  uint32_t width, height;
  // All four are in 1/256 of a pixel; c and s are the cosine and sine in that scale.
  int32_t x0, y0, c, s;
};

RotationWalk WalkFor(const QdImageBitmap *bitmap, double angle) {
  double radians = angle * M_PI / 180;
  double co = std::cos(radians), si = std::sin(radians);
  double w = bitmap->width, h = bitmap->height;
  RotationWalk walk;
  // This is the box around the turned rectangle, rounded up. A 100 × 50 bitmap at 30 degrees needs
  // 86.6 + 25 = 111.6, so 112 columns, and 43.3 + 50 = 93.3, so 94 rows.
  walk.width = uint16_t(std::ceil(w * std::fabs(co) + h * std::fabs(si)));
  walk.height = uint16_t(std::ceil(h * std::fabs(co) + w * std::fabs(si)));
  // The conversion truncates towards zero: the cosine of 30 degrees times 256 is 221.7 and becomes
  // 221.
  walk.c = int32_t(co * 256), walk.s = int32_t(si * 256);
  int32_t half_w = int32_t(walk.width / 2), half_h = int32_t(walk.height / 2);
  // width * 128 is half the width in 8.8. The start is chosen so that half_w steps along and
  // half_h rows down land exactly on the source's centre, which makes the rotation turn about the
  // middle.
  walk.x0 = int32_t(bitmap->width) * 128 - walk.c * half_w + walk.s * half_h;
  walk.y0 = int32_t(bitmap->height) * 128 - walk.c * half_h - walk.s * half_w;
  return walk;
}

// Walks the result pixel by pixel and asks `sample` for the colour at the matching source
// position, so that each result pixel is written once and no holes appear. The sampler has to
// handle positions outside the source.
template <typename Sample>
bool RotateBy(const QdImageBitmap *bitmap, double angle, Sample sample, QdImageBitmap **r_bitmap) {
  RotationWalk walk = WalkFor(bitmap, angle);
  QdImageBitmap *result;
  if (!QdImageBitmapCreate(walk.width, walk.height, &result)) return false;
  // The start of the current row is kept apart from the walking x and y, so the next row steps
  // from it and not from the end of the last one.
  int32_t row_x = walk.x0, row_y = walk.y0;
  for (uint32_t j = 0; j < walk.height; ++j) {
    uint32_t *out = QdImageBitmapRow(result, j);
    int32_t x = row_x, y = row_y;
    for (uint32_t i = 0; i < walk.width; ++i) {
      out[i] = sample(x, y);
      x += walk.c, y += walk.s;
    }
    row_x -= walk.s, row_y += walk.c;
  }
  // Both flags are set without looking at the pixels, since the background and the blending can
  // bring in alpha values the source didn't have.
  result->hasTransparency = result->hasPartialAlpha = true;
  *r_bitmap = result;
  return true;
}

void ReverseRow(uint32_t *row, uint32_t width) {
  std::reverse(row, row + width);
}

}  // namespace

void QdImageBitmapScaleNearest(const uint32_t *source, uint32_t source_stride,
                               uint32_t *destination, uint32_t destination_stride,
                               uint32_t source_width, uint32_t source_height,
                               uint32_t destination_width, uint32_t destination_height) {
  // The step is source pixels per destination pixel in 16.16. Going from 3 columns to 5 it is
  // 39321, and the columns read are 0, 0, 1, 1 and 2. Truncation keeps the index below the source
  // width. The destination size must not be zero.
  uint32_t x_step = uint32_t(uint64_t(source_width) * 65536 / destination_width);
  uint32_t y_step = uint32_t(uint64_t(source_height) * 65536 / destination_height);
  for (uint32_t j = 0; j < destination_height; ++j) {
    const uint32_t *in = RowOf(source, source_stride, uint32_t(uint64_t(j) * y_step >> 16));
    uint32_t *out = RowOf(destination, destination_stride, j);
    for (uint32_t i = 0; i < destination_width; ++i) out[i] = in[uint64_t(i) * x_step >> 16];
  }
}

void QdImageBitmapScaleBilinear(const uint32_t *source, uint32_t source_stride,
                                uint32_t *destination, uint32_t destination_stride,
                                uint32_t source_width, uint32_t source_height,
                                uint32_t destination_width, uint32_t destination_height) {
  for (uint32_t j = 0; j < destination_height; ++j) {
    // Each position is worked out afresh from j, so no error builds up down the picture. From 4
    // rows to 6, j = 1 gives 170: row 0 with a fraction of 170, two thirds of 255.
    uint64_t y = uint64_t(j) * source_height * 256 / destination_height;
    uint32_t py = uint32_t(y >> 8), fy = uint32_t(y & 0xFF);
    const uint32_t *top = RowOf(source, source_stride, py);
    // The last row has no row below it and blends with itself; qx does the same for the last
    // column. This keeps the reads inside the source.
    const uint32_t *bottom = py + 1 < source_height ? RowOf(source, source_stride, py + 1) : top;
    uint32_t *out = RowOf(destination, destination_stride, j);
    for (uint32_t i = 0; i < destination_width; ++i) {
      uint64_t x = uint64_t(i) * source_width * 256 / destination_width;
      uint32_t px = uint32_t(x >> 8), fx = uint32_t(x & 0xFF);
      uint32_t qx = px + 1 < source_width ? px + 1 : px;
      out[i] = Blend(top[px], top[qx], bottom[px], bottom[qx], fx, fy);
    }
  }
}

// The one-lane form of the resampling: all samples are read into work_values first, then the
// results are stored. The first n doubles of work_derivatives take the derivatives and the next n
// the elimination's scratch.
void QdImageResampleChannel(const uint8_t *source, uint32_t source_count, uint32_t source_step,
                            uint8_t *destination, uint32_t destination_count,
                            uint32_t destination_step, uint32_t shift, double *work_values,
                            double *work_derivatives) {
  uint32_t n = source_count, m = destination_count;
  double *v = work_values;
  for (uint32_t i = 0; i < n; ++i) v[i] = ChannelAt(source, i, source_step, shift);
  ResampleLanes<1>(v, n, m, work_derivatives, work_derivatives + n,
                   [&](uint32_t k, const double *lanes) {
                     StoreChannel(destination, k, destination_step, shift, lanes[0]);
                   });
}

bool QdImageBitmapScaleSpline(const uint32_t *source, uint32_t source_stride, uint32_t *destination,
                              uint32_t destination_stride, uint32_t source_width,
                              uint32_t source_height, uint32_t destination_width,
                              uint32_t destination_height) {
  // Rows first (the four channels of a pixel as lanes), then the columns of the middle picture,
  // kColumns at a time, so that each of its rows is read once for every block of columns.
  constexpr uint32_t kColumns = 4, kLanes = 4 * kColumns;
  // The work arrays are sized by the longest side so that the row pass and the column pass can
  // share them.
  uint64_t longest = std::max({source_width, source_height, destination_width, destination_height});
  void *work, *middle_block;
  // The block holds v and d, each `longest` times 16 lanes, and then q with one double per sample,
  // hence 2 * 16 + 1.
  if (!QdMemoryAllocate(size_t(longest * (2 * kLanes + 1)) * sizeof(double), &work)) return false;
  // The middle picture has the new width and still the old height. The extra pixel keeps the
  // request from being zero bytes for an empty picture.
  if (!QdMemoryAllocate(size_t(uint64_t(destination_width) * source_height + 1) * 4,
                        &middle_block)) {
    QdMemoryDeallocate(work);
    return false;
  }
  auto *v = static_cast<double *>(work), *d = v + longest * kLanes, *q = d + longest * kLanes;
  auto *middle = static_cast<uint32_t *>(middle_block);
  // First pass: every source row is brought to the new width. StorePixel rounds the results to 8
  // bits, so the second pass starts from whole channel values.
  for (uint32_t y = 0; y < source_height; ++y) {
    const uint32_t *in = RowOf(source, source_stride, y);
    for (uint32_t i = 0; i < source_width; ++i) LoadPixel(in[i], v + size_t(i) * 4);
    uint32_t *row = middle + size_t(y) * destination_width;
    ResampleLanes<4>(v, source_width, destination_width, d, q,
                     [&](uint32_t k, const double *lanes) { row[k] = StorePixel(lanes); });
  }
  uint32_t x = 0;
  // Four columns of four channels make the 16 lanes. A sample is now a row of the middle picture,
  // so sample i starts at v[i * 16].
  for (; x + kColumns <= destination_width; x += kColumns) {
    for (uint32_t i = 0; i < source_height; ++i) {
      const uint32_t *row = middle + size_t(i) * destination_width + x;
      for (uint32_t c = 0; c < kColumns; ++c) LoadPixel(row[c], v + size_t(i) * kLanes + c * 4);
    }
    ResampleLanes<kLanes>(v, source_height, destination_height, d, q,
                          [&](uint32_t j, const double *lanes) {
                            uint32_t *row = RowOf(destination, destination_stride, j) + x;
                            for (uint32_t c = 0; c < kColumns; ++c)
                              row[c] = StorePixel(lanes + c * 4);
                          });
  }
  // Up to three columns are left over and go one at a time with four lanes. With a new width of
  // 10, columns 0 to 7 go in two blocks, and 8 and 9 here.
  for (; x < destination_width; ++x) {
    for (uint32_t i = 0; i < source_height; ++i)
      LoadPixel(middle[size_t(i) * destination_width + x], v + size_t(i) * 4);
    ResampleLanes<4>(v, source_height, destination_height, d, q,
                     [&](uint32_t j, const double *lanes) {
                       RowOf(destination, destination_stride, j)[x] = StorePixel(lanes);
                     });
  }
  QdMemoryDeallocate(middle_block);
  QdMemoryDeallocate(work);
  return true;
}

bool QdImageBitmapScale(const QdImageBitmap *source, uint32_t width, uint32_t height,
                        uint32_t quality, QdImageBitmap **r_bitmap) {
  QdImageBitmap *result;
  if (!QdImageBitmapCreate(width, height, &result)) return false;
  result->hasTransparency = source->hasTransparency;
  result->hasPartialAlpha = source->hasPartialAlpha;
  // An empty source or target leaves nothing to resample, and the scalers divide by the
  // destination size, so this return has to come before them.
  if (width == 0 || height == 0 || source->width == 0 || source->height == 0) {
    *r_bitmap = result;
    return true;
  }
  // Blending a transparent pixel with an opaque one gives alphas in between, even if the source
  // had none. Nearest scaling only copies pixels and keeps the source's flags.
  if (quality == kQdImageScaleBilinear || quality == kQdImageScaleSpline)
    result->hasPartialAlpha = source->hasTransparency;
  const uint32_t *in = source->pixels;
  switch (quality) {
    case kQdImageScaleBilinear:
      QdImageBitmapScaleBilinear(in, source->stride, result->pixels, result->stride, source->width,
                                 source->height, width, height);
      break;
    case kQdImageScaleSpline:
      if (!QdImageBitmapScaleSpline(in, source->stride, result->pixels, result->stride,
                                    source->width, source->height, width, height)) {
        // The half-made result is released here, and *r_bitmap is left untouched on failure.
        QdImageBitmapDestroy(result);
        return false;
      }
      break;
    case kQdImageScaleNearest:
    case kQdImageScaleNearestCursor:
      QdImageBitmapScaleNearest(in, source->stride, result->pixels, result->stride, source->width,
                                source->height, width, height);
      break;
    default:
      break;
  }
  *r_bitmap = result;
  return true;
}

bool QdImageBitmapRotateFast(const QdImageBitmap *bitmap, double angle, uint32_t background,
                             QdImageBitmap **r_bitmap) {
  int32_t w = int32_t(bitmap->width), h = int32_t(bitmap->height);
  return RotateBy(
      bitmap, angle,
      [&](int32_t x, int32_t y) {
        // The sign is tested on the fixed-point position and the upper limits on the whole pixel,
        // so the row lookup below stays within the bitmap.
        if (x < 0 || y < 0 || (x >> 8) >= w || (y >> 8) >= h) return background;
        return QdImageBitmapRow(bitmap, uint32_t(y >> 8))[x >> 8];
      },
      r_bitmap);
}

bool QdImageBitmapRotateSmooth(const QdImageBitmap *bitmap, double angle, uint32_t background,
                               QdImageBitmap **r_bitmap) {
  int32_t w = int32_t(bitmap->width), h = int32_t(bitmap->height);
  return RotateBy(
      bitmap, angle,
      [&](int32_t x, int32_t y) {
        // The shift rounds down, so a position of -1 gives pixel -1 and counts as outside; a
        // division would have rounded it to pixel 0.
        int32_t px = x >> 8, py = y >> 8;
        if (px < 0 || py < 0 || px >= w || py >= h) return background;
        const uint32_t *top = QdImageBitmapRow(bitmap, uint32_t(py));
        // Neighbours beyond the right or bottom edge count as background, so those edges fade into
        // it. ScaleBilinear repeats the edge pixel instead.
        const uint32_t *bottom = py + 1 < h ? QdImageBitmapRow(bitmap, uint32_t(py + 1)) : nullptr;
        bool right = px + 1 < w;
        uint32_t tl = top[px], tr = right ? top[px + 1] : background;
        uint32_t bl = bottom != nullptr ? bottom[px] : background;
        uint32_t br = bottom != nullptr && right ? bottom[px + 1] : background;
        return Blend(tl, tr, bl, br, uint32_t(x & 0xFF), uint32_t(y & 0xFF));
      },
      r_bitmap);
}

bool QdImageBitmapRotate(const QdImageBitmap *bitmap, double angle, bool smooth,
                         uint32_t background, QdImageBitmap **r_bitmap) {
  // The nearest quarter turn is done exactly and only the rest is sampled: 100 degrees becomes one
  // quarter and 10 degrees. Negative angles and those above 315 get no quarter turn and go to the
  // sampling rotation whole.
  uint32_t quarters = 0;
  if (angle > 45 && angle <= 135)
    quarters = 1;
  else if (angle > 135 && angle <= 225)
    quarters = 2;
  else if (angle > 225 && angle <= 315)
    quarters = 3;
  double remaining = angle - 90.0 * quarters;
  QdImageBitmap *turned = nullptr;
  if (quarters != 0 && !Turn(bitmap, quarters, &turned)) return false;
  // Multiples of 90 up to 270 come out as exactly zero here, so they avoid sampling and the
  // background altogether.
  if (remaining == 0) {
    if (turned != nullptr) {
      *r_bitmap = turned;
      return true;
    }
    // With no turn at all the caller still gets a bitmap of its own, not the source.
    return QdImageBitmapCopy(bitmap, r_bitmap);
  }
  const QdImageBitmap *from = turned != nullptr ? turned : bitmap;
  bool made = smooth ? QdImageBitmapRotateSmooth(from, remaining, background, r_bitmap)
                     : QdImageBitmapRotateFast(from, remaining, background, r_bitmap);
  // The turned bitmap was only the input of the second rotation, so it goes whether or not that
  // one succeeded.
  QdImageBitmapDestroy(turned);
  return made;
}

// Works in place and accepts null. Both flips together amount to a half turn.
void QdImageBitmapFlip(QdImageBitmap *bitmap, bool horizontal, bool vertical) {
  if (bitmap == nullptr) return;
  if (horizontal)
    for (uint32_t y = 0; y < bitmap->height; ++y)
      ReverseRow(QdImageBitmapRow(bitmap, y), bitmap->width);
  // Rows are exchanged in pairs from the outside in, stopping halfway, since going on would swap
  // them back. With 5 rows, 0 and 4 change places, then 1 and 3, and row 2 stays.
  if (vertical && bitmap->height >= 2)
    for (uint32_t y = 0; y < bitmap->height / 2; ++y)
      std::swap_ranges(QdImageBitmapRow(bitmap, y), QdImageBitmapRow(bitmap, y) + bitmap->width,
                       QdImageBitmapRow(bitmap, bitmap->height - 1 - y));
}

bool QdImageBitmapCopyFlippedHorizontal(const QdImageBitmap *bitmap, QdImageBitmap **r_copy) {
  if (!QdImageBitmapCopy(bitmap, r_copy)) return false;
  QdImageBitmapFlip(*r_copy, true, false);
  return true;
}

bool QdImageBitmapCopyFlippedVertical(const QdImageBitmap *bitmap, QdImageBitmap **r_copy) {
  if (!QdImageBitmapCopy(bitmap, r_copy)) return false;
  QdImageBitmapFlip(*r_copy, false, true);
  return true;
}

QdRectangle QdImageBitmapGetOpaqueBounds(const QdImageBitmap *bitmap, uint8_t threshold) {
  int32_t left = 0, top = 0, right = int32_t(bitmap->width) - 1,
          bottom = int32_t(bitmap->height) - 1;
  // Without transparency the whole bitmap is the answer, and neither the pixels nor the threshold
  // are looked at.
  if (!bitmap->hasTransparency) return {0, 0, uint16_t(bitmap->width), uint16_t(bitmap->height)};
  auto counts = [&](int32_t x, int32_t y) {
    // The alpha must be above the threshold, not equal to it: 0 counts every pixel that isn't
    // fully transparent, and 255 counts none.
    return (QdImageBitmapRow(bitmap, uint32_t(y))[x] >> 24) > threshold;
  };
  // Whether the side from (x, y), n steps of (dx, dy), holds a counted pixel.
  auto side_has = [&](int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
      if (counts(x + i * dx, y + i * dy)) return true;
    return false;
  };
  // Both helpers see the current edges by reference, so each scan covers only what is left of the
  // rectangle.
  auto row_has = [&](int32_t y) { return side_has(left, y, 1, 0, right - left + 1); };
  auto column_has = [&](int32_t x) { return side_has(x, top, 0, 1, bottom - top + 1); };
  // One side moves in by one per pass, and the loop ends when all four sides hold a counted pixel
  // or the rectangle is used up.
  while (left <= right && top <= bottom) {
    bool moved = false;
    if (!row_has(top))
      ++top, moved = true;
    else if (!row_has(bottom))
      --bottom, moved = true;
    else if (!column_has(left))
      ++left, moved = true;
    else if (!column_has(right))
      --right, moved = true;
    if (!moved) break;
  }
  // With no counted pixel, top moves down past bottom: in a bitmap 5 rows high it reaches 5 while
  // bottom is still 4.
  if (left > right || top > bottom) return {0, 0, 0, 0};
  return {int16_t(left), int16_t(top), uint16_t(right - left + 1), uint16_t(bottom - top + 1)};
}
