// Bitmap effects as script properties: the eleven keys with the effects that take them, the
// defaults of a new effect, the limits of each key, and the record allocated on the first
// effect and freed with the last.
#include "engine/properties/bitmap_effect_properties.h"

#include <string.h>

#include <algorithm>

#include "engine/object/object.h"
#include "engine/render/render.h"
#include "foundation/foundation.h"

namespace {

// Exposes each bitmap effect of a control both as a whole array and key by key. Setters work on a
// local copy of the effect, taken from the control or from the defaults, convert script values
// into it, and write it back only when every conversion succeeded and something changed. Getters
// unpack the same fields into script values, or give the empty string when the effect is off. Most
// numeric and enumerated keys share one packed attributes word, so the field layout and the rule
// for which effect takes which key must agree.
enum : uint16_t { kErrorBadEffectKey = 686, kErrorKeyNotTaken = 687 };
// Effect n has property number 656 + n, so the effect numbers and the property numbers must keep
// the same order.
constexpr uint32_t kFirstEffectProperty = 656;

// The order must match kKeyNames, which is indexed by these values; kKeyCount ends the loops over
// the keys.
enum Key : uint32_t {
  kColor, kOpacity, kBlendMode, kFilter, kSize, kSpread, kRange, kKnockout, kDistance, kAngle,
  kSource, kKeyCount
};
const char *const kKeyNames[kKeyCount] = {"color",    "opacity",  "blendmode", "filter",
                                          "size",     "spread",   "range",     "knockout",
                                          "distance", "angle",    "source"};

// The middle number is what the attributes word stores, and it need not be consecutive: colordodge
// is 6, which still fits the four-bit blend mode field.
const QdExecEnumEntry kBlendModeEntries[] = {{"normal", 0, 0}, {"multiply", 1, 0}, {"colordodge", 6, 0}};
const QdExecEnumTypeInfo kBlendModeType = {"Interface.BitmapEffectBlendMode", 3, kBlendModeEntries};
const QdExecEnumEntry kFilterEntries[] = {
    {"gaussian", 0, 0}, {"box1pass", 1, 0}, {"box2pass", 2, 0}, {"box3pass", 3, 0}};
const QdExecEnumTypeInfo kFilterType = {"Interface.BitmapEffectFilter", 4, kFilterEntries};
const QdExecEnumEntry kSourceEntries[] = {{"edge", 0, 0}, {"center", 1, 0}};
const QdExecEnumTypeInfo kSourceType = {"Interface.BitmapEffectSource", 2, kSourceEntries};

bool IsShadow(uint32_t effect) {
  return effect == kQdBitmapEffectDropShadow || effect == kQdBitmapEffectInnerShadow;
}
bool IsGlow(uint32_t effect) {
  return effect == kQdBitmapEffectOuterGlow || effect == kQdBitmapEffectInnerGlow;
}

// Decides which keys are listed, accepted and stored for an effect. A color overlay takes just the
// first three. Range, angle and source rely on this rule, since their bits overlap in the
// attributes word.
bool Takes(uint32_t effect, Key key) {
  switch (key) {
    case kColor: case kOpacity: case kBlendMode: return true;
    case kFilter: case kSize: case kSpread: return IsShadow(effect) || IsGlow(effect);
    case kRange: return IsGlow(effect);
    case kKnockout: return effect == kQdBitmapEffectDropShadow;
    case kDistance: case kAngle: return IsShadow(effect);
    case kSource: return effect == kQdBitmapEffectInnerGlow;
    default: return false;
  }
}

// The key the name gives for the effect; errors 686 (no such key) and 687 (not taken) else.
bool LookUpKey(QdExecContext *ctx, uint32_t effect, QdNameRef name, Key *r_key) {
  // Case is ignored, so "BlendMode" finds blendmode. A known key the effect lacks, such as
  // distance on a glow, gives 687 rather than 686.
  for (uint32_t k = 0; k < kKeyCount; k++) {
    if (!QdStringIsEqualToCString(QdNameGetString(name), kKeyNames[k], kQdStringOptionCompareCaseless))
      continue;
    if (!Takes(effect, Key(k))) {
      ctx->throwError(kErrorKeyNotTaken, QdValueRef(name));
      return false;
    }
    *r_key = Key(k);
    return true;
  }
  ctx->throwError(kErrorBadEffectKey, QdValueRef(name));
  return false;
}

// Attribute fields: shift and width.
struct Field {
  uint32_t shift, width;
};
// Range (bits 23 to 30) and angle (bits 23 to 31) overlap, as do angle and source (bit 31). That
// works because shadows alone take an angle, glows alone a range, and the inner glow alone a
// source. Angle needs nine bits, since 359 does not fit in eight. Keys kept outside the word get
// width 0, which reads as 0 and writes nothing.
Field FieldOf(Key key, uint32_t effect) {
  switch (key) {
    case kBlendMode: return {0, 4};
    case kFilter: return {4, 3};
    case kSize: return {7, 8};
    case kSpread: return {15, 8};
    case kRange: return {23, 8};
    case kAngle: return {23, 9};
    case kSource: return {31, 1};
    default: return {0, 0};
  }
}
uint32_t GetField(const QdBitmapEffect &e, Key key, uint32_t effect) {
  Field f = FieldOf(key, effect);
  return (e.attributes >> f.shift) & ((1u << f.width) - 1);
}
void SetField(QdBitmapEffect &e, Key key, uint32_t effect, uint32_t value) {
  Field f = FieldOf(key, effect);
  // For spread the mask is 255 << 15, or 0x7f8000. It clears the old bits and also cuts an
  // oversized value, so that a neighbouring field is never touched.
  uint32_t mask = ((1u << f.width) - 1) << f.shift;
  e.attributes = (e.attributes & ~mask) | ((value << f.shift) & mask);
}

// The color's top byte is the opacity: 0xbf is 191, over black. Shadows and glows start with
// filter 3 (box3pass) and size 5, which makes the attributes (3 << 4) | (5 << 7) = 688 before
// angle or range is added. Blend mode, spread and source stay 0.
QdBitmapEffect Defaults(uint32_t effect) {
  QdBitmapEffect e = {0xbf000000, 0, 0, false};
  if (IsShadow(effect) || IsGlow(effect)) {
    SetField(e, kFilter, effect, 3);
    SetField(e, kSize, effect, 5);
  }
  if (IsShadow(effect)) {
    SetField(e, kAngle, effect, 60);
    e.distance = 5;
    e.knockout = true;
  }
  if (IsGlow(effect)) SetField(e, kRange, effect, 255);
  return e;
}

// The cast is unchecked, so these rows must be reached with a control as the object.
QdControl *Self(void *reference) {
  return static_cast<QdControl *>(static_cast<QdObjectPropertyRef *>(reference)->object);
}
QdNameRef KeyName(void *reference) { return static_cast<QdObjectPropertyRef *>(reference)->index; }

void SetUInt(QdExecValue &r_value, uint32_t value) {
  r_value.type = kQdExecValueTypeUInt;
  r_value.payload.uintValue = value;
}

bool FormatKey(QdExecContext *ctx, const QdBitmapEffect &e, uint32_t effect, Key key,
               QdExecValue &r_value) {
  switch (key) {
    case kColor:
      r_value.type = kQdExecValueTypeColor;
      // Multiplying by 257 spreads eight bits over sixteen: 255 becomes 65535 and 0x80 becomes
      // 0x8080. Storing shifts right by 8, so a color read and set again comes back unchanged.
      r_value.payload.colorValue = {uint16_t(((e.color >> 16) & 255) * 257),
                                    uint16_t(((e.color >> 8) & 255) * 257),
                                    uint16_t((e.color & 255) * 257)};
      return true;
    case kOpacity: return SetUInt(r_value, e.color >> 24), true;
    case kBlendMode: return QdExecFormatEnum(*ctx, kBlendModeType, GetField(e, key, effect), r_value);
    case kFilter: return QdExecFormatEnum(*ctx, kFilterType, GetField(e, key, effect), r_value);
    case kSource: return QdExecFormatEnum(*ctx, kSourceType, GetField(e, key, effect), r_value);
    case kKnockout:
      r_value.type = kQdExecValueTypeBool;
      r_value.payload.boolValue = e.knockout;
      return true;
    case kDistance: return SetUInt(r_value, e.distance), true;
    // Size, spread, range and angle are plain numbers read straight from their fields.
    default: return SetUInt(r_value, GetField(e, key, effect)), true;
  }
}

bool StoreKey(QdExecContext *ctx, QdBitmapEffect &e, uint32_t effect, Key key, QdValueRef value);

// Stores one key from a script value; false, nothing stored and the status an error, when the
// value does not convert.
bool ParseKey(QdExecContext *ctx, QdBitmapEffect &e, uint32_t effect, Key key, QdValueRef value) {
  if (StoreKey(ctx, e, effect, key, value)) return true;
  ctx->setStatus(kQdExecStatusError);
  return false;
}

// Each case converts before it writes, so a failed conversion leaves the effect as it was. The
// status is left to ParseKey.
bool StoreKey(QdExecContext *ctx, QdBitmapEffect &e, uint32_t effect, Key key, QdValueRef value) {
  uint32_t number = 0;
  switch (key) {
    case kColor: {
      QdColor color;
      if (!ctx->convertToColor(value, &color)) return false;
      // Keeps the opacity byte, so color and opacity can be set in either order. The low byte of
      // each sixteen-bit channel is dropped.
      e.color = (e.color & 0xff000000) | uint32_t(color.red >> 8) << 16 |
                uint32_t(color.green >> 8) << 8 | uint32_t(color.blue >> 8);
      return true;
    }
    case kKnockout: {
      bool on;
      if (!QdExecConvertToBool(*ctx, value, &on)) return false;
      e.knockout = on;
      return true;
    }
    case kBlendMode: case kFilter: case kSource: {
      const QdExecEnumTypeInfo &type =
          key == kBlendMode ? kBlendModeType : key == kFilter ? kFilterType : kSourceType;
      if (!ctx->parseEnum(type, value, &number)) return false;
      SetField(e, key, effect, number);
      return true;
    }
    default:
      if (!ctx->convertToUInt(value, &number)) return false;
  }
  // Out-of-range numbers are limited, not refused: opacity 300 becomes 255 and distance 40000
  // becomes 32767. An angle wraps instead, so 450 is stored as 90.
  if (key == kOpacity)
    e.color = (e.color & 0x00ffffff) | std::min(number, 255u) << 24;
  else if (key == kDistance)
    e.distance = uint16_t(std::min(number, 32767u));
  else if (key == kAngle)
    SetField(e, key, effect, number % 360);
  else
    SetField(e, key, effect, std::min(number, 255u));
  return true;
}

// One comparison of the attributes word covers all the packed keys.
bool SameEffect(const QdBitmapEffect &a, const QdBitmapEffect &b) {
  return a.color == b.color && a.attributes == b.attributes && a.distance == b.distance &&
         a.knockout == b.knockout;
}

// Stores the effect's fields and turns it on, allocating the record for the first effect.
void StoreEffect(QdExecContext *ctx, QdControl *control, uint32_t effect, const QdBitmapEffect &e) {
  // Starts from the whole existing record so that the control's other effects survive, or from an
  // empty one when there is none. Working on a local copy keeps the source of the final copy
  // separate from the record it replaces.
  QdBitmapEffects updated = {};
  if (control->bitmapEffects != nullptr) updated = *control->bitmapEffects;
  updated.present |= 1u << effect;
  updated.effects[effect] = e;
  if (!QdBitmapEffectsCopy(&control->bitmapEffects, &updated)) ctx->setStatus(kQdExecStatusError);
}

void RemoveEffect(QdControl *control, uint32_t effect) {
  // The dereference below depends on this check, which also makes removing an absent effect do
  // nothing.
  if (!QdBitmapEffectsHas(control->bitmapEffects, effect)) return;
  QdBitmapEffects updated = *control->bitmapEffects;
  // Clears just this effect's bit: with present 5, removing effect 2 leaves 5 & ~4 = 1.
  updated.present &= ~(1u << effect);
  // No effect left frees the record.
  QdBitmapEffectsCopy(&control->bitmapEffects, &updated);
}

template <uint32_t kEffect>
void GetEffect(QdExecContext *ctx, void *reference, void *r_value) {
  // An effect that is on always yields an array with every key it takes, including those still at
  // their defaults. One that is off yields the empty string, which turns the effect off when set
  // back.
  QdExecValue &out = *static_cast<QdExecValue *>(r_value);
  const QdBitmapEffects *effects = Self(reference)->bitmapEffects;
  if (!QdBitmapEffectsHas(effects, kEffect)) {
    QdExecValueSetValueRef(out, QdValueRetain(QdValueRef(kQdEmptyString)));
    return;
  }
  QdArrayRef array = nullptr;
  if (!QdArrayCreateMutable(&array)) return ctx->setStatus(kQdExecStatusError);
  for (uint32_t k = 0; k < kKeyCount; k++) {
    if (!Takes(kEffect, Key(k))) continue;
    QdExecValue value;
    // Starts null because the failure path below releases it even when formatting fails before
    // anything is boxed.
    QdValueRef boxed = nullptr;
    if (!FormatKey(ctx, effects->effects[kEffect], kEffect, Key(k), value) ||
        !QdExecValueToValueRef(*ctx, value.type, value.payload, &boxed) ||
        !QdArrayStoreValue(array, false, QdNAME(kKeyNames[k]), boxed)) {
      QdValueRelease(boxed);
      QdValueRelease(array);
      return ctx->setStatus(kQdExecStatusError);
    }
    QdValueRelease(boxed);
  }
  // The array's reference passes to the result, so it is not released here.
  QdExecValueSetValueRef(out, QdValueRef(array));
}

template <uint32_t kEffect>
void SetEffect(QdExecContext *ctx, void *reference, const void *value) {
  QdControl *control = Self(reference);
  QdExecValue copy;
  static_cast<const QdExecValue *>(value)->copy(copy);
  QdValueRef boxed = nullptr;
  if (!QdExecValueToValueRef(*ctx, copy.type, copy.payload, &boxed)) return;
  QdArrayRef array = nullptr;
  // Anything but a filled array turns the effect off, be it an empty string, a number or an array
  // without elements.
  if (QdValueGetTypeCode(boxed) != kQdValueTypeCodeArray || QdArrayGetCount(QdArrayRef(boxed)) == 0) {
    RemoveEffect(control, kEffect);
    QdValueRelease(boxed);
    return;
  }
  array = QdArrayRef(boxed);
  bool existing = QdBitmapEffectsHas(control->bitmapEffects, kEffect);
  // Keys missing from the array keep their present values, or the defaults for a new effect.
  // Setting only size 10 on an absent drop shadow gives size 10, angle 60 and distance 5.
  QdBitmapEffect e = existing ? control->bitmapEffects->effects[kEffect] : Defaults(kEffect);
  QdBitmapEffect before = e;
  // One value that does not convert fails the whole set, so nothing is half applied.
  bool parsed = true;
  for (uint32_t k = 0; k < kKeyCount && parsed; k++) {
    // The keys are looked up by name, so array elements with unknown names, or names this effect
    // does not take, are ignored without an error. The found value is not released here, so the
    // array must stay alive until the loop ends.
    QdValueRef found = nullptr;
    if (Takes(kEffect, Key(k)) && QdArrayFetchValue(array, false, QdNAME(kKeyNames[k]), &found))
      parsed = ParseKey(ctx, e, kEffect, Key(k), found);
  }
  QdValueRelease(boxed);
  // A new effect is stored even if it equals the defaults, since storing is what turns it on. An
  // existing one is written only when a field changed.
  if (parsed && (!existing || !SameEffect(before, e))) StoreEffect(ctx, control, kEffect, e);
}

template <uint32_t kEffect>
void GetEffectKey(QdExecContext *ctx, void *reference, void *r_value) {
  QdExecValue &out = *static_cast<QdExecValue *>(r_value);
  Key key;
  // The key is checked before the effect, so a wrong name is an error even while the effect is
  // off.
  if (!LookUpKey(ctx, kEffect, KeyName(reference), &key)) return;
  const QdBitmapEffects *effects = Self(reference)->bitmapEffects;
  if (!QdBitmapEffectsHas(effects, kEffect)) {
    QdExecValueSetValueRef(out, QdValueRetain(QdValueRef(kQdEmptyString)));
    return;
  }
  if (!FormatKey(ctx, effects->effects[kEffect], kEffect, key, out)) ctx->setStatus(kQdExecStatusError);
}

template <uint32_t kEffect>
void SetEffectKey(QdExecContext *ctx, void *reference, const void *value) {
  Key key;
  if (!LookUpKey(ctx, kEffect, KeyName(reference), &key)) return;
  QdControl *control = Self(reference);
  QdExecValue copy;
  static_cast<const QdExecValue *>(value)->copy(copy);
  QdValueRef boxed = nullptr;
  if (!QdExecValueToValueRef(*ctx, copy.type, copy.payload, &boxed)) return;
  bool existing = QdBitmapEffectsHas(control->bitmapEffects, kEffect);
  // Setting one key of an absent effect turns the effect on with defaults for the rest. If the
  // value does not convert, the effect stays off.
  QdBitmapEffect e = existing ? control->bitmapEffects->effects[kEffect] : Defaults(kEffect);
  QdBitmapEffect before = e;
  bool parsed = ParseKey(ctx, e, kEffect, key, boxed);
  QdValueRelease(boxed);
  if (!parsed) return;
  if (!existing || !SameEffect(before, e)) StoreEffect(ctx, control, kEffect, e);
}

// Makes two rows under one property number: the whole effect, then the form with a key, marked by
// the 1 before the mode. n is also a template argument, so it must be a compile-time constant.
#define QD_EFFECT_ROWS(n)                                                                   \
  {kFirstEffectProperty + n, 0, kQdPropertyTypeExecValue, nullptr, GetEffect<n>, SetEffect<n>, \
   0, 0, kQdPropertyModeObject},                                                              \
      {kFirstEffectProperty + n, 0, kQdPropertyTypeExecValue, nullptr, GetEffectKey<n>,         \
       SetEffectKey<n>, 0, 1, kQdPropertyModeObject}

}  // namespace

// Five effects with two rows each make the ten; a further effect needs both its row pair and a
// larger size.
const QdPropertyInfo kQdBitmapEffectRows[10] = {
    QD_EFFECT_ROWS(kQdBitmapEffectDropShadow), QD_EFFECT_ROWS(kQdBitmapEffectInnerShadow),
    QD_EFFECT_ROWS(kQdBitmapEffectOuterGlow), QD_EFFECT_ROWS(kQdBitmapEffectInnerGlow),
    QD_EFFECT_ROWS(kQdBitmapEffectColorOverlay),
};
#undef QD_EFFECT_ROWS
