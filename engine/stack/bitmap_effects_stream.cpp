// Reading and writing the bitmap-effects block. The attributes word is stored in its own bit
// order: bits 28-31 blend mode, 25-27 filter, 17-24 size, 9-16 spread, then 0-8 the angle of
// a shadow or 1-8 the range and 0 the source of a glow.
#include "engine/stack/bitmap_effects_stream.h"

namespace {

// Translates a control's effects between QdBitmapEffects and a length-prefixed block. Saving and
// loading both walk kStoredOrder and let KindOf pick each effect's layout, so fields are read back
// in the order they were written. Loading fills a local value and hands it to QdBitmapEffectsCopy
// only after the whole block has been read, which is why an early return leaves the caller's field
// alone.
enum Kind { kShadow, kGlow, kOverlay };

// The stored order of the effects.
const uint32_t kStoredOrder[kQdBitmapEffectCount] = {
    kQdBitmapEffectDropShadow, kQdBitmapEffectOuterGlow, kQdBitmapEffectInnerShadow,
    kQdBitmapEffectInnerGlow, kQdBitmapEffectColorOverlay};

Kind KindOf(uint32_t effect) {
  if (effect == kQdBitmapEffectDropShadow || effect == kQdBitmapEffectInnerShadow) return kShadow;
  return effect == kQdBitmapEffectColorOverlay ? kOverlay : kGlow;
}

uint32_t StoredSize(Kind kind) { return kind == kShadow ? 10 : kind == kGlow ? 8 : 5; }

// The width must stay below 32, or the shift that builds the mask is undefined; the callers here
// use 1 to 9.
uint32_t Bits(uint32_t word, uint32_t shift, uint32_t width) {
  return (word >> shift) & ((1u << width) - 1);
}

// In memory the fields run from the low bit up: blend mode 0-3, filter 4-6, size 7-14, spread
// 15-22, then a shadow's angle in 23-31, or a glow's range in 23-30 and source in 31. A shadow
// with blend 5, size 3 and angle 90 becomes 5 << 28 | 3 << 17 | 90, which is 0x5006005A.
uint32_t ToStored(uint32_t a, Kind kind) {
  uint32_t stored = Bits(a, 0, 4) << 28 | Bits(a, 4, 3) << 25 | Bits(a, 7, 8) << 17 |
                    Bits(a, 15, 8) << 9;
  if (kind == kShadow) return stored | Bits(a, 23, 9);
  return stored | Bits(a, 23, 8) << 1 | Bits(a, 31, 1);
}

// The inverse of ToStored: a glow whose low nine stored bits are 11 gets range 5 and source 1.
uint32_t FromStored(uint32_t s, Kind kind) {
  uint32_t a = Bits(s, 28, 4) | Bits(s, 25, 3) << 4 | Bits(s, 17, 8) << 7 | Bits(s, 9, 8) << 15;
  if (kind == kShadow) return a | Bits(s, 0, 9) << 23;
  return a | Bits(s, 1, 8) << 23 | Bits(s, 0, 1) << 31;
}

}  // namespace

// Null effects measure 4; a drop shadow with a colour overlay gives 4 + 10 + 5 = 19.
uint32_t QdBitmapEffectsMeasure(const QdBitmapEffects *effects) {
  uint32_t size = 4;
  for (uint32_t i = 0; i < kQdBitmapEffectCount; i++)
    if (effects != nullptr && (effects->present & (1u << i)) != 0) size += StoredSize(KindOf(i));
  return size;
}

QdIoStatus QdBitmapEffectsSave(const QdBitmapEffects *effects, QdObjectOutputStream &out) {
  uint32_t present = effects != nullptr ? effects->present & 0x1f : 0;
  QdIoStatus status = out.writeUInt16(uint16_t(QdBitmapEffectsMeasure(effects)));
  if (status == kQdIoStatusNormal) status = out.writeUInt16(uint16_t(present));
  for (uint32_t effect : kStoredOrder) {
    if (status != kQdIoStatusNormal || (present & (1u << effect)) == 0) continue;
    const QdBitmapEffect &e = effects->effects[effect];
    Kind kind = KindOf(effect);
    status = out.writeUInt32(e.color);
    if (status != kQdIoStatusNormal) break;
    if (kind == kOverlay) {
      // An overlay keeps only its blend mode, in the high half of the byte: blend 3 is written as
      // 0x30.
      status = out.writeUInt8(uint8_t(Bits(e.attributes, 0, 4) << 4));
      continue;
    }
    status = out.writeUInt32(ToStored(e.attributes, kind));
    if (status == kQdIoStatusNormal && kind == kShadow)
      status = out.writeUInt16(uint16_t((e.distance & 0x7fff) << 1 | (e.knockout ? 1 : 0)));
  }
  return status;
}

QdIoStatus QdBitmapEffectsLoad(QdBitmapEffects **x_field, QdObjectInputStream &in) {
  uint16_t length, present;
  QdIoStatus status = in.readUInt16(&length);
  if (status == kQdIoStatusNormal) status = in.readUInt16(&present);
  if (status != kQdIoStatusNormal) return status;
  // The length counts its own two bytes and the two of the present bits, so less than 4 is
  // malformed and would wrap the subtraction below.
  if (length < 4) return kQdIoStatusError;
  QdBitmapEffects loaded = {};
  loaded.present = present & 0x1f;
  uint32_t expected = length - 4u;
  for (uint32_t effect : kStoredOrder) {
    if ((loaded.present & (1u << effect)) == 0) continue;
    Kind kind = KindOf(effect);
    // The length must cover every effect the present bits announce.
    if (expected < StoredSize(kind)) return kQdIoStatusError;
    expected -= StoredSize(kind);
    QdBitmapEffect &e = loaded.effects[effect];
    status = in.readUInt32(&e.color);
    if (status != kQdIoStatusNormal) return status;
    if (kind == kOverlay) {
      uint8_t blend;
      status = in.readUInt8(&blend);
      if (status != kQdIoStatusNormal) return status;
      e.attributes = blend >> 4;
      continue;
    }
    uint32_t stored;
    status = in.readUInt32(&stored);
    if (status != kQdIoStatusNormal) return status;
    e.attributes = FromStored(stored, kind);
    if (kind == kShadow) {
      uint16_t word;
      status = in.readUInt16(&word);
      if (status != kQdIoStatusNormal) return status;
      e.distance = word >> 1;
      e.knockout = (word & 1) != 0;
    }
  }
  // A block longer than its effects need is read to its end, so the stream stands at what follows:
  // length 20 with one shadow leaves 20 - 4 - 10 = 6 bytes.
  if (expected > 0) {
    status = in.readBytes(nullptr, expected);
    if (status != kQdIoStatusNormal) return status;
  }
  return QdBitmapEffectsCopy(x_field, &loaded) ? kQdIoStatusNormal : kQdIoStatusError;
}
