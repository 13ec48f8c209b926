// Effect values. Which properties a type has decides what make, the getters and setters, the
// comparison and the hash look at; a property array is checked key by key, the value's kind
// before the property's availability, and the first refusal makes nothing.
#include "vm/canvas/canvas_effect.h"

#include <math.h>
#include <string.h>

#include "vm/canvas/canvas_color.h"
#include "vm/canvas/canvas_names.h"

namespace {

// Makes, changes, compares and hashes effect values, and turns one into the layer record the
// graphics library takes. A make call starts from the defaults of its type, lets ApplyProperty
// overwrite fields from an array, and passes the finished struct to Create. A setter never edits a
// value in place: it copies the payload, changes one field and puts a newly made value in the
// variable. The type's entry in kTypeProperties steers all of this through Has. Numbers are stored
// as given and limited only when QdCanvasEffectFillLayerEffects builds the record.
enum Property : uint32_t {
  // The numbers serve twice, as bit positions in the type masks and as the numbers of
  // kQdCanvasEffectPropertyNames, so the enumerators and that name table must change together.
  kColor,
  kBlendMode,
  // The four float properties stay adjacent and in this order, because ApplyProperty finds the
  // field with property - kSize.
  kSize,
  kSpread,
  kDistance,
  kAngle,
  kKnockout,
  kSource
};

// Gives the mask of one property: kDistance is 4, so its bit is 16.
constexpr uint32_t Bit(Property property) {
  return 1u << property;
}

// The properties of each type, by the type's number.
constexpr uint32_t kCommon = Bit(kColor) | Bit(kBlendMode);
// The masks build on each other: kCommon is 3, kBlur adds 4 and 8 to make 15, and kShadow adds 16
// and 32 to make 63.
constexpr uint32_t kBlur = kCommon | Bit(kSize) | Bit(kSpread);
constexpr uint32_t kShadow = kBlur | Bit(kDistance) | Bit(kAngle);
// The order follows QdCanvasEffectType: colour overlay, inner shadow, outer shadow, inner glow,
// outer glow. A new type needs its entry at the matching index.
constexpr uint32_t kTypeProperties[] = {kCommon, kShadow, kShadow | Bit(kKnockout),
                                        kBlur | Bit(kSource), kBlur};
constexpr uint32_t kTypeCount = sizeof kTypeProperties / sizeof kTypeProperties[0];

// Returns a reference into the value's own payload, so it is good only while the value lives. Code
// that goes on to replace the value copies the struct first.
const QdCanvasEffect &EffectOf(QdValueRef value) {
  return *QdCanvasPayloadOf<QdCanvasEffect>(value);
}

// The range test comes before the table lookup because the make calls accept whatever type number
// they are given. A type of 5 or more has no properties here.
bool Has(const QdCanvasEffect &effect, Property property) {
  return effect.type < kTypeCount && (kTypeProperties[effect.type] & Bit(property)) != 0;
}

// Gives back the reference RetainEffect took; the colour is the only counted reference in the
// payload.
void Destroy(QdValueRef value) {
  QdValueRelease(EffectOf(value).color);
}

// Once the types are known to match, asking Has about the left effect answers for both. The
// identity test comes first, so an effect with a not-a-number size still equals itself, though not
// another effect made with the same fields.
bool Equal(QdValueRef left, QdValueRef right) {
  if (left == right) return true;
  const QdCanvasEffect &a = EffectOf(left), &b = EffectOf(right);
  if (a.type != b.type || a.blend_mode != b.blend_mode || !QdValueIsEqualTo(a.color, b.color))
    return false;
  if (Has(a, kSize) && !(a.size == b.size && a.spread == b.spread)) return false;
  // The angle needs no test of its own, since the type masks grant it only together with the
  // distance; size and spread are paired in the same way.
  if (Has(a, kDistance) && !(a.distance == b.distance && a.angle == b.angle)) return false;
  if (Has(a, kKnockout) && a.knockout != b.knockout) return false;
  if (Has(a, kSource) && a.source != b.source) return false;
  return true;
}

// Mixes in just the fields Equal compares for the type, so that equal effects get equal hashes. A
// field added to one function has to be added to the other.
uint32_t Hash(QdValueRef value) {
  const QdCanvasEffect &e = EffectOf(value);
  uint32_t hash =
      QdValueHash(e.color) ^ QdHashInteger(int32_t(e.blend_mode)) ^ QdHashInteger(int32_t(e.type));
  // 0 and -0 are equal, so both hash as 0.
  if (Has(e, kSize)) hash ^= QdHashDouble(e.size + 0.0) ^ QdHashDouble(e.spread + 0.0);
  if (Has(e, kDistance)) hash ^= QdHashDouble(e.distance + 0.0) ^ QdHashDouble(e.angle + 0.0);
  if (Has(e, kKnockout)) hash ^= QdHashInteger(e.knockout);
  if (Has(e, kSource)) hash ^= QdHashInteger(int32_t(e.source));
  return hash;
}

// Create passes this along so that the new value holds its own reference to a colour that was only
// borrowed while the struct was being filled.
void RetainEffect(void *payload) {
  QdValueRetain(static_cast<QdCanvasEffect *>(payload)->color);
}

// The defaults of the type: the fields it does not use stay 0.
QdCanvasEffect Defaults(uint32_t type) {
  QdCanvasEffect effect;
  memset(&effect, 0, sizeof effect);
  // Must be set before the Has calls below, which read the type from the struct.
  effect.type = type;
  effect.blend_mode = 2;  // "source over"
  effect.color = kQdCanvasBlackColor;
  // The spread stays 0, and so does the source, which makes "edge" the default of an inner glow.
  if (Has(effect, kSize)) effect.size = 5;
  if (Has(effect, kDistance)) effect.distance = 5, effect.angle = 60;
  if (Has(effect, kKnockout)) effect.knockout = true;
  return effect;
}

bool Create(const QdCanvasEffect &effect, QdValueRef *r_effect) {
  return QdCanvasValueCreate(kQdCanvasEffectTypeInfo, &effect, sizeof effect, RetainEffect,
                             r_effect);
}

bool PropertyName(Property property, QdStringRef *r_name) {
  return QdCanvasNumberToName(kQdCanvasEffectPropertyNames, int32_t(property), r_name);
}

// A number without a name is written in digits, so that the error for an unknown type such as 9
// can still say "9".
bool TypeName(uint32_t type, QdStringRef *r_name) {
  if (QdCanvasNumberToName(kQdCanvasEffectTypeNames, int32_t(type), r_name)) return true;
  return QdStringFormat(r_name, "%u", type);
}

// Callers return this result as their own refusal, so one statement both raises the error and
// stops the operation.
bool ThrowNotAvailable(const QdCanvasEffect &effect, Property property) {
  QdAutoRef<QdStringRef> name, type;
  if (!PropertyName(property, &name) || !TypeName(effect.type, &type)) return false;
  return QdErrorCreateAndThrow(kQdCanvasEffectPropertyNotAvailableErrorTypeInfo, "property",
                               name.get(), "type", type.get(), nullptr);
}

bool ThrowInvalidValue(Property property, QdValueRef value) {
  QdAutoRef<QdStringRef> name;
  if (!PropertyName(property, &name)) return false;
  return QdErrorCreateAndThrow(kQdCanvasEffectPropertyInvalidValueErrorTypeInfo, "property",
                               name.get(), "value", value, nullptr);
}

// The effect of the variable when it has the property; else the not-available error.
bool Available(QdValueRef effect, Property property) {
  return Has(EffectOf(effect), property) || ThrowNotAvailable(EffectOf(effect), property);
}

// The variable is touched only after the new value exists; if Create fails, it keeps the old
// effect.
void Replace(const QdCanvasEffect &effect, QdValueRef *x_effect) {
  QdValueRef made;
  if (Create(effect, &made)) QdCanvasReplaceValue(made, x_effect);
}

// The field and the property are passed separately and must name the same thing: the property
// decides availability, the field is what gets written.
void SetFloat(float QdCanvasEffect::*field, Property property, float value, QdValueRef *x_effect) {
  if (!Available(*x_effect, property)) return;
  // The copy carries the colour without a reference of its own. The old value in the variable
  // keeps it alive until Create has retained it for the new one.
  QdCanvasEffect effect = EffectOf(*x_effect);
  effect.*field = value;
  Replace(effect, x_effect);
}

// When the type lacks the property the error is raised and *r_value is left unwritten.
void GetFloat(float QdCanvasEffect::*field, Property property, QdValueRef effect, float *r_value) {
  if (Available(effect, property)) *r_value = EffectOf(effect).*field;
}

// An unknown name raises the invalid-value error with the name as the offending value, and *x_mode
// keeps its number.
bool LookUpBlendMode(QdStringRef mode, uint32_t *x_mode) {
  int32_t number;
  if (!QdCanvasNameToNumber(kQdCanvasBlendModeNames, mode, &number))
    return ThrowInvalidValue(kBlendMode, mode);
  *x_mode = uint32_t(number);
  return true;
}

bool LookUpSource(QdStringRef source, uint32_t *x_source) {
  int32_t number;
  if (!QdCanvasNameToNumber(kQdCanvasEffectSourceNames, source, &number))
    return ThrowInvalidValue(kSource, source);
  *x_source = uint32_t(number);
  return true;
}

bool IsOfType(QdValueRef value, QdTypeInfoRef type) {
  return QdTypeInfoConforms(QdValueGetTypeInfo(value), type);
}

// Applies one entry of a property array to the effect being made.
bool ApplyProperty(QdNameRef key, QdValueRef value, QdCanvasEffect *x_effect) {
  int32_t number;
  if (!QdCanvasNameToNumber(kQdCanvasEffectPropertyNames, QdNameGetString(key), &number))
    return QdErrorCreateAndThrow(kQdCanvasEffectInvalidPropertyErrorTypeInfo, "property", key,
                                 nullptr);
  const Property property = Property(number);
  switch (property) {
    // Colour and blend mode skip the availability check, as every type in the table has them. An
    // effect of an unknown type therefore accepts these two and refuses the rest.
    case kColor:
      if (!IsOfType(value, kQdCanvasColorTypeInfo)) return ThrowInvalidValue(property, value);
      x_effect->color = value;
      return true;
    case kBlendMode:
      if (!IsOfType(value, kQdStringTypeInfo)) return ThrowInvalidValue(property, value);
      return LookUpBlendMode(static_cast<QdStringRef>(value), &x_effect->blend_mode);
    case kSize:
    case kSpread:
    case kDistance:
    case kAngle: {
      // The kind is tested first, so a string given as the distance of a glow raises the
      // invalid-value error, not the not-available one.
      if (!IsOfType(value, kQdNumberTypeInfo)) return ThrowInvalidValue(property, value);
      if (!Has(*x_effect, property)) return ThrowNotAvailable(*x_effect, property);
      // Mirrors the enumerators from kSize on: kAngle - kSize is 3, which picks the angle.
      float *fields[] = {&x_effect->size, &x_effect->spread, &x_effect->distance, &x_effect->angle};
      *fields[property - kSize] =
          static_cast<float>(QdNumberFetchAsReal(static_cast<QdNumberRef>(value)));
      return true;
    }
    case kKnockout:
      if (!IsOfType(value, kQdBooleanTypeInfo)) return ThrowInvalidValue(property, value);
      if (!Has(*x_effect, property)) return ThrowNotAvailable(*x_effect, property);
      // Booleans are compared by reference with the kQdTrue value; anything else that passed the
      // type check counts as false.
      x_effect->knockout = value == kQdTrue;
      return true;
    case kSource:
      if (!IsOfType(value, kQdStringTypeInfo)) return ThrowInvalidValue(property, value);
      if (!Has(*x_effect, property)) return ThrowNotAvailable(*x_effect, property);
      return LookUpSource(static_cast<QdStringRef>(value), &x_effect->source);
  }
  return false;
}

float Finite(float value) {
  return isfinite(value) ? value : 0;
}

// Finite runs before the clamp, so 3 becomes 1 and -1 becomes 0, but infinity becomes 0 and not 1.
float Spread(float spread) {
  return fminf(fmaxf(Finite(spread), 0), 1);
}

// Here too infinity turns into 0 before the cap is applied, while a large finite size such as 5000
// becomes 1024.
float Size(float size) {
  return fminf(Finite(size), kQdCanvasEffectMaxSize);
}

}  // namespace

const QdValueCustomCallbacks kQdCanvasEffectCallbacks = {0,    Destroy, QdCanvasCopyValue, Equal,
                                                         Hash, nullptr, nullptr,           nullptr};

// Alpha goes in the top byte. Opaque half red (alpha 1, red 0.5, green and blue 0) gives
// 0xFF7F0000, because 0.5 * 255 is 127.5 and truncates to 127.
uint32_t QdCanvasColorPackARGB(QdValueRef color) {
  const QdCanvasColor &c = *QdCanvasPayloadOf<QdCanvasColor>(color);
  auto byte = [](float component) -> uint32_t {
    if (!(component > 0)) return 0;  // also not-a-number
    // The test for 1 and above comes before the cast, since converting a float too large for
    // uint32_t is undefined in C++.
    return component >= 1 ? 255 : uint32_t(component * 255);
  };
  return byte(c.alpha) << 24 | byte(c.red) << 16 | byte(c.green) << 8 | byte(c.blue);
}

void QdCanvasEffectFillLayerEffects(QdValueRef value, bool effect_only, QdGLayerEffects *r_record) {
  // Clears every presence flag, so the switch below has to set only the one for its own type.
  memset(r_record, 0, sizeof *r_record);
  r_record->effectOnly = effect_only;
  const QdCanvasEffect &e = EffectOf(value);
  const uint32_t color = QdCanvasColorPackARGB(e.color);
  // Radians in double precision, cosine and sine in single.
  const float radians = float(double(Finite(e.angle)) * M_PI / 180);
  const float distance = Finite(e.distance);
  // With the default angle 60 and distance 5 this gives dx 2.5 and dy about 4.33. For overlays and
  // glows both fields are 0 and the offsets go unused.
  const float dx = Finite(cosf(radians) * distance), dy = Finite(sinf(radians) * distance);
  // There is no default case: for an unknown type the record keeps all its presence flags false
  // and carries only effectOnly.
  switch (e.type) {
    case kQdCanvasEffectTypeColorOverlay:
      r_record->colorOverlay = {color, e.blend_mode};
      r_record->hasColorOverlay = true;
      break;
    case kQdCanvasEffectTypeInnerShadow:
      r_record->innerShadow = {color, e.blend_mode, Size(e.size), Spread(e.spread), dx, dy};
      r_record->hasInnerShadow = true;
      break;
    case kQdCanvasEffectTypeOuterShadow:
      r_record->dropShadow = {color, e.blend_mode, Size(e.size), Spread(e.spread),
                              dx,    dy,           e.knockout};
      r_record->hasDropShadow = true;
      break;
    case kQdCanvasEffectTypeInnerGlow:
      // The last member is a flag, true for source 0 ("edge") and false for "center".
      r_record->innerGlow = {color, e.blend_mode, Size(e.size), Spread(e.spread), e.source == 0};
      r_record->hasInnerGlow = true;
      break;
    case kQdCanvasEffectTypeOuterGlow:
      r_record->outerGlow = {color, e.blend_mode, Size(e.size), Spread(e.spread)};
      r_record->hasOuterGlow = true;
      break;
  }
}

extern "C" {

void QdCanvasEffectEvaluateType(uint32_t type, uint32_t *r_type) {
  *r_type = type;
}

// The type is not checked. An unknown one gives a black "source over" effect with no further
// properties.
void QdCanvasEffectMake(uint32_t type, QdValueRef *r_effect) {
  QdValueRef made;
  if (Create(Defaults(type), &made)) *r_effect = made;
}

// Properties absent from the array keep the type's defaults, so an empty array gives the same
// effect as QdCanvasEffectMake. On a refused entry *r_effect is not written.
void QdCanvasEffectMakeWithPropertyArray(uint32_t type, QdArrayRef properties,
                                         QdValueRef *r_effect) {
  QdCanvasEffect effect = Defaults(type);
  uintptr_t iterator = 0;
  QdNameRef key;
  QdValueRef value;
  // The colour is borrowed from the array until the value is made, which retains it.
  while (QdArrayIterate(properties, &iterator, &key, &value))
    if (!ApplyProperty(key, value, &effect)) return;
  QdValueRef made;
  if (Create(effect, &made)) *r_effect = made;
}

// Has no fallback to digits for an unnamed type, unlike TypeName.
void QdCanvasEffectGetTypeAsString(QdValueRef effect, QdStringRef *r_type) {
  QdCanvasNumberToName(kQdCanvasEffectTypeNames, int32_t(EffectOf(effect).type), r_type);
}

void QdCanvasEffectGetColor(QdValueRef effect, QdValueRef *r_color) {
  *r_color = QdValueRetain(EffectOf(effect).color);
}

// Needs no availability check, because colour belongs to every type. The new colour is borrowed
// from the caller until Create retains it.
void QdCanvasEffectSetColor(QdValueRef color, QdValueRef *x_effect) {
  QdCanvasEffect effect = EffectOf(*x_effect);
  effect.color = color;
  Replace(effect, x_effect);
}

void QdCanvasEffectGetBlendModeAsString(QdValueRef effect, QdStringRef *r_mode) {
  QdCanvasNumberToName(kQdCanvasBlendModeNames, int32_t(EffectOf(effect).blend_mode), r_mode);
}

// A failed lookup has already raised its error, and the variable keeps its effect.
void QdCanvasEffectSetBlendModeAsString(QdStringRef mode, QdValueRef *x_effect) {
  QdCanvasEffect effect = EffectOf(*x_effect);
  if (LookUpBlendMode(mode, &effect.blend_mode)) Replace(effect, x_effect);
}

void QdCanvasEffectGetSize(QdValueRef effect, float *r_size) {
  GetFloat(&QdCanvasEffect::size, kSize, effect, r_size);
}

// The cap is not applied here: a size of 5000 reads back as 5000 and is reduced to 1024 only in
// the layer record.
void QdCanvasEffectSetSize(float size, QdValueRef *x_effect) {
  SetFloat(&QdCanvasEffect::size, kSize, size, x_effect);
}

void QdCanvasEffectGetSpread(QdValueRef effect, float *r_spread) {
  GetFloat(&QdCanvasEffect::spread, kSpread, effect, r_spread);
}

// Like the size, a spread outside 0..1 is kept as given and clamped only in the layer record.
void QdCanvasEffectSetSpread(float spread, QdValueRef *x_effect) {
  SetFloat(&QdCanvasEffect::spread, kSpread, spread, x_effect);
}

void QdCanvasEffectGetDistance(QdValueRef effect, float *r_distance) {
  GetFloat(&QdCanvasEffect::distance, kDistance, effect, r_distance);
}

void QdCanvasEffectSetDistance(float distance, QdValueRef *x_effect) {
  SetFloat(&QdCanvasEffect::distance, kDistance, distance, x_effect);
}

void QdCanvasEffectGetAngle(QdValueRef effect, float *r_angle) {
  GetFloat(&QdCanvasEffect::angle, kAngle, effect, r_angle);
}

// The angle is in degrees and is not reduced to one turn, so 420 reads back as 420.
void QdCanvasEffectSetAngle(float angle, QdValueRef *x_effect) {
  SetFloat(&QdCanvasEffect::angle, kAngle, angle, x_effect);
}

void QdCanvasEffectGetKnockOut(QdValueRef effect, bool *r_knockout) {
  if (Available(effect, kKnockout)) *r_knockout = EffectOf(effect).knockout;
}

void QdCanvasEffectSetKnockOut(bool knockout, QdValueRef *x_effect) {
  if (!Available(*x_effect, kKnockout)) return;
  QdCanvasEffect effect = EffectOf(*x_effect);
  effect.knockout = knockout;
  Replace(effect, x_effect);
}

void QdCanvasEffectGetSourceAsString(QdValueRef effect, QdStringRef *r_source) {
  if (Available(effect, kSource))
    QdCanvasNumberToName(kQdCanvasEffectSourceNames, int32_t(EffectOf(effect).source), r_source);
}

// Availability is checked before the name is looked up, so even a bad source name on a shadow
// raises the not-available error.
void QdCanvasEffectSetSourceAsString(QdStringRef source, QdValueRef *x_effect) {
  if (!Available(*x_effect, kSource)) return;
  QdCanvasEffect effect = EffectOf(*x_effect);
  if (LookUpSource(source, &effect.source)) Replace(effect, x_effect);
}

}  // extern "C"
