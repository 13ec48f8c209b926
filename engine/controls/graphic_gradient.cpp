// The graphic's gradient records: their defaults for a rectangle, copies, the text form of the
// colour ramp (one "offset,red,green,blue[,alpha]" line per stop) and the 15 + 6n bytes each
// takes inside the graphic's extended attributes.
#include <ctype.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>

#include "engine/controls/graphic.h"
#include "foundation/api/byte_order.h"

namespace {

// 0.000005 as a single-precision value: what printed and parsed offsets are rounded by.
constexpr double kOffsetEpsilon = 4.999999873689376e-6;

}  // namespace

// Lends the record out in packed form: kind in bits 0-3, quality in bits 4-5, mirror as 0x40 and
// wrap as 0x80, so kind 3 with quality 1 and mirror gives 0x53. save() packs the same four
// settings in a different order, so the two bytes are not interchangeable.
QdGradientFill QdGraphicGradient::view() const {
  QdGradientFill fill;
  fill.bits = uint32_t(kind & 0xF) | uint32_t(quality & 3) << 4 | (mirror ? 0x40u : 0u) |
              (wrap ? 0x80u : 0u);
  fill.repeat = repeat;
  fill.stopCount = uint8_t(std::min<size_t>(stops.size(), 255));
  fill.originX = from.x, fill.originY = from.y;
  fill.primaryX = to.x, fill.primaryY = to.y;
  fill.secondaryX = via.x, fill.secondaryY = via.y;
  // The fill borrows the vector's storage, so it must not be used after stops is resized, replaced
  // or destroyed.
  fill.stops = stops.data();
  return fill;
}

// Appends to whatever x_bytes already holds. Three header bytes and six 16-bit coordinates make
// the fixed 15, and a stop adds a 16-bit offset and a 32-bit colour, so two stops give 27 bytes.
void QdGraphicGradient::save(std::vector<uint8_t> *x_bytes) const {
  const size_t count = std::min<size_t>(stops.size(), 255);
  const size_t at = x_bytes->size();
  x_bytes->resize(at + 15 + 6 * count);
  uint8_t *p = x_bytes->data() + at;
  // Kind takes the high nibble here: kind 3, quality 1 and mirror give 0x36.
  p[0] = uint8_t((kind & 0xF) << 4 | (quality & 3) << 2 | (mirror ? 2 : 0) | (wrap ? 1 : 0));
  p[1] = repeat;
  p[2] = uint8_t(count);
  const int16_t coordinates[6] = {from.x, from.y, to.x, to.y, via.x, via.y};
  for (int i = 0; i < 6; ++i) QdWriteBE16(p + 3 + 2 * i, uint16_t(coordinates[i]));
  for (size_t i = 0; i < count; ++i) {
    QdWriteBE16(p + 15 + 6 * i, uint16_t(std::min<uint32_t>(stops[i].offset, 65535)));
    QdWriteBE32(p + 17 + 6 * i, stops[i].color);
  }
}

bool QdGraphicGradient::load(const uint8_t *bytes, size_t count, size_t *x_offset) {
  size_t at = *x_offset;
  // Testing at > count first keeps the unsigned subtraction from wrapping. Both length checks come
  // before the first assignment, so a failed load leaves the record and *x_offset as they were.
  if (at > count || count - at < 15) return false;
  const uint8_t *p = bytes + at;
  const uint32_t n = p[2];
  // The stops must lie inside the bytes before any is made.
  if (count - at - 15 < 6 * size_t(n)) return false;
  kind = p[0] >> 4;
  quality = (p[0] >> 2) & 3;
  mirror = (p[0] & 2) != 0;
  wrap = (p[0] & 1) != 0;
  repeat = p[1];
  int16_t c[6];
  for (int i = 0; i < 6; ++i) c[i] = int16_t(QdReadBE16(p + 3 + 2 * i));
  from = {c[0], c[1]}, to = {c[2], c[3]}, via = {c[4], c[5]};
  stops.resize(n);
  for (uint32_t i = 0; i < n; ++i)
    stops[i] = {QdReadBE16(p + 15 + 6 * i), QdReadBE32(p + 17 + 6 * i)};
  clearBaseline();
  *x_offset = at + 15 + 6 * size_t(n);
  return true;
}

std::unique_ptr<QdGraphicGradient> QdGradientFillCreateDefault(const QdRectangle &rect) {
  auto gradient = std::make_unique<QdGraphicGradient>();
  const int32_t x = rect.x, y = rect.y, w = rect.width, h = rect.height;
  gradient->from = {int16_t(x + (w >> 1)), int16_t(y + (h >> 1))};
  // The product is divided before x is added: with x 10 and width 100 the centre is at 60 and this
  // end at 10 + 700 / 8 = 97.
  gradient->to = {int16_t(x + 7 * w / 8), int16_t(y + (h >> 1))};
  gradient->via = {int16_t(x + (w >> 1)), int16_t(y + 7 * h / 8)};
  gradient->stops = {{0, 0xFF000000u}, {65535, 0xFFFFFFFFu}};
  return gradient;
}

std::unique_ptr<QdGraphicGradient> QdGradientFillCopy(const QdGraphicGradient *gradient) {
  if (gradient == nullptr) return nullptr;
  auto copy = std::make_unique<QdGraphicGradient>(*gradient);
  copy->clearBaseline();
  return copy;
}

uint32_t QdGradientOffsetFromReal(double t) {
  // The negated test also turns NaN into 0.
  if (!(t > 0)) t = 0;
  if (t > 1) t = 1;
  // Adding just under half of the fifth decimal before truncating lets printed offsets come back
  // unchanged: 32767 prints as 0.50000, and 0.500005 * 65535 = 32767.8 truncates to 32767 again.
  return std::min<uint32_t>(uint32_t(trunc((t + kOffsetEpsilon) * 65535)), 65535);
}

// A malformed line ends the parse with false, but the stops read before it stay in r_stops, so a
// caller that wants to keep its old stops must pass a separate vector. Empty text succeeds with no
// stops, and text after the 255th stop is ignored.
bool QdGradientFillParseRamp(QdStringRef text, std::vector<QdGradientStop> *r_stops) {
  r_stops->clear();
  char *chars = nullptr;
  uint32_t length = 0;
  if (!QdStringConvertToUTF8(text, &chars, &length)) return false;
  // The copy gives strtod and strtol the terminating null they need and lets the converted buffer
  // be freed before any early exit.
  const std::string ramp(chars, length);
  QdMemoryDeallocate(chars);
  const char *p = ramp.c_str(), *end = p + ramp.size();
  // A number ended where strtod or strtol stopped; a number needs at least one character.
  auto integer = [&](int32_t *r_value) {
    char *stop = nullptr;
    const long value = strtol(p, &stop, 10);
    if (stop == p) return false;
    p = stop;
    *r_value = int32_t(std::clamp<long>(value, 0, 255));
    return true;
  };
  auto comma = [&]() {
    if (p >= end || *p != ',') return false;
    ++p;
    return true;
  };
  bool ok = true;
  while (p < end && r_stops->size() < 255) {
    char *stop = nullptr;
    const double t = strtod(p, &stop);
    if (stop == p) {
      ok = false;
      break;
    }
    p = stop;
    int32_t red, green, blue, alpha = 255;
    if (!comma() || !integer(&red) || !comma() || !integer(&green) || !comma() || !integer(&blue)) {
      ok = false;
      break;
    }
    if (p < end) {
      // A line end here leaves alpha at 255. After another character a number must follow unless
      // the text ends, so "0.5,255,0,0,128" gives colour 0x80FF0000.
      const char consumed = *p++;
      if (consumed != '\n' && consumed != '\r' && p < end && !integer(&alpha)) {
        ok = false;
        break;
      }
    }
    while (p < end && !isdigit(uint8_t(*p)) && *p != '+' && *p != '-') ++p;
    r_stops->push_back({QdGradientOffsetFromReal(t), uint32_t(alpha) << 24 | uint32_t(red) << 16 |
                                                         uint32_t(green) << 8 | uint32_t(blue)});
  }
  // The sort is stable, so stops with equal offsets keep the order of the text.
  if (!std::is_sorted(
          r_stops->begin(), r_stops->end(),
          [](const QdGradientStop &a, const QdGradientStop &b) { return a.offset < b.offset; }))
    std::stable_sort(
        r_stops->begin(), r_stops->end(),
        [](const QdGradientStop &a, const QdGradientStop &b) { return a.offset < b.offset; });
  return ok;
}

bool QdGradientFillFormatRamp(const std::vector<QdGradientStop> &stops, QdStringRef *r_text) {
  std::string text;
  char line[96];
  for (size_t i = 0; i < stops.size(); ++i) {
    const QdGradientStop &s = stops[i];
    const double offset = s.offset * (1.0 / 65535) + kOffsetEpsilon;
    const uint32_t a = s.color >> 24, r = (s.color >> 16) & 0xFF, g = (s.color >> 8) & 0xFF,
                   b = s.color & 0xFF;
    // An opaque stop omits alpha, which the parser reads back as 255.
    if (a == 255)
      snprintf(line, sizeof line, "%.5f,%u,%u,%u", offset, r, g, b);
    else
      snprintf(line, sizeof line, "%.5f,%u,%u,%u,%u", offset, r, g, b, a);
    if (i != 0) text += '\n';
    text += line;
  }
  return QdStringCreateWithBytes(reinterpret_cast<const uint8_t *>(text.data()),
                                 uint32_t(text.size()), kQdStringEncodingUTF8, false, r_text);
}
