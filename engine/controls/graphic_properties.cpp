// The graphic's property table, consulted before the controls' table: the shape settings and
// their normalising setters, the flags, the label, the point lists and dashes, the edit mode,
// and the two gradients read and written whole (an array of nine keys) or by key.
#include <math.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "engine/controls/graphic.h"
#include "engine/properties/properties.h"
#include "engine/script/script.h"

namespace {

// The casts are unchecked: the reference must be a QdObjectPropertyRef whose object really is a
// graphic. The accessors below depend on this, since they reach their graphic through here.
QdGraphic *Self(void *reference) {
  return static_cast<QdGraphic *>(static_cast<QdObjectPropertyRef *>(reference)->object);
}

// The index carries the key of a keyed access such as one gradient setting. It can be null, which
// the keyed gradient accessors treat as a request for the whole array.
QdNameRef KeyName(void *reference) {
  return static_cast<QdObjectPropertyRef *>(reference)->index;
}

// Builds one table row. The arguments are not in the order of the struct's fields: effective comes
// second in the struct but sixth here, so that plain rows can leave the last four out. effective
// says which variant the row answers, and hasEffective that the property has two.
constexpr QdPropertyInfo Row(uint32_t property, QdPropertyType type, QdPropertyGetter getter,
                             QdPropertySetter setter, const void *typeInfo = nullptr,
                             uint8_t effective = 0, uint8_t hasEffective = 0, uint8_t isArray = 0) {
  return {property,     effective, type,
          typeInfo,     getter,    setter,
          hasEffective, isArray,   kQdPropertyModeObject};
}

// The In helpers read the incoming value through an untyped pointer, so a setter must use the one
// that fits the type given in its table row; nothing checks that they agree.
bool InBool(const void *value) {
  return *static_cast<const bool *>(value);
}
int32_t InInt(const void *value) {
  return *static_cast<const int32_t *>(value);
}
uint32_t InEnum(const void *value) {
  return *static_cast<const uint32_t *>(value);
}

// Hands out a new reference, which the receiver has to release. A null string goes out as the
// empty string, so readers do not meet null.
void PutText(void *r_value, QdStringRef text) {
  *static_cast<QdStringRef *>(r_value) =
      QdStringRef(QdValueRetain(text != nullptr ? text : kQdEmptyString));
}

// Saturates instead of wrapping: -5 becomes 0 and 70000 becomes 65535.
uint16_t ToU16(int32_t value) {
  return uint16_t(std::clamp(value, 0, 65535));
}

// A redraw from the old rectangle (the same one when the geometry kept it).
void Redraw(QdGraphic *graphic, const QdRectangle &old) {
  graphic->geometryChanged(old);
}

// The last two names have no style of their own in storage: setStyle() turns text into a rectangle
// that shows its name, and arc into an oval with a 90 degree sweep.
const QdExecEnumEntry kStyleEntries[] = {
    {"rectangle", 0, 0}, {"roundrect", 1, 0}, {"polygon", 2, 0}, {"curve", 3, 0}, {"oval", 4, 0},
    {"regular", 5, 0},   {"line", 6, 0},      {"text", 7, 0},    {"arc", 8, 0}};
const QdExecEnumTypeInfo kStyleType = {"Interface.GraphicStyle", 9, kStyleEntries};
const QdExecEnumEntry kFillRuleEntries[] = {{"none", 0, 0}, {"nonzero", 1, 0}, {"evenodd", 2, 0}};
const QdExecEnumTypeInfo kFillRuleType = {"Interface.GraphicFillRule", 3, kFillRuleEntries};
const QdExecEnumEntry kEditModeEntries[] = {
    {"none", 0, 0}, {"fillgradient", 1, 0}, {"strokegradient", 2, 0}, {"polygon", 3, 0}};
const QdExecEnumTypeInfo kEditModeType = {"Interface.GraphicEditMode", 4, kEditModeEntries};
// Cap values start at 1 while join values start at 0, so neither set can be renumbered from the
// position of its names.
const QdExecEnumEntry kCapEntries[] = {{"butt", 1, 0}, {"round", 2, 0}, {"square", 3, 0}};
const QdExecEnumTypeInfo kCapType = {"Interface.GraphicCapStyle", 3, kCapEntries};
const QdExecEnumEntry kJoinEntries[] = {{"round", 0, 0}, {"miter", 1, 0}, {"bevel", 2, 0}};
const QdExecEnumTypeInfo kJoinType = {"Interface.GraphicJoinStyle", 3, kJoinEntries};
// The value 0 appears twice, as "none" and as "0". EnumTag() returns the first match, so "none"
// must stay ahead of "0" for reading to report it. The values have to stay below 16, because a
// saved gradient has four bits for the kind.
const QdExecEnumEntry kKindEntries[] = {{"linear", 3, 0},  {"radial", 4, 0}, {"conical", 5, 0},
                                        {"diamond", 6, 0}, {"spiral", 7, 0}, {"xy", 8, 0},
                                        {"sqrtxy", 9, 0},  {"none", 0, 0},   {"0", 0, 1}};
const QdExecEnumTypeInfo kKindType = {"Interface.GradientFillKind", 9, kKindEntries};
const QdExecEnumEntry kQualityEntries[] = {{"normal", 0, 0}, {"good", 1, 0}};
const QdExecEnumTypeInfo kQualityType = {"Interface.GradientFillQuality", 2, kQualityEntries};

// Flags whose change redraws, and those that also move the rectangle.
template <uint32_t kBits, bool kRecompute>
void SetFlag(QdExecContext *, void *reference, const void *value) {
  QdGraphic *g = Self(reference);
  // The rectangle is copied before the flag changes, since recomputing may move it and the redraw
  // needs the area that was covered before.
  const QdRectangle old = g->rect;
  // changeFlag() answering false ends the call with no recompute and no redraw.
  if (!g->changeFlag(InBool(value), kBits)) return;
  if (kRecompute) g->recomputeRectangle();
  Redraw(g, old);
}
template <uint32_t kBits>
void GetFlag(QdExecContext *, void *reference, void *r_value) {
  *static_cast<bool *>(r_value) = Self(reference)->getFlag(kBits);
}

// The stored 16-bit field is widened to the 32-bit integer that the Int16 rows exchange. Writing
// only 16 bits here would leave half of the caller's value unset.
template <uint16_t QdGraphic::*kField>
void GetField(QdExecContext *, void *reference, void *r_value) {
  *static_cast<int32_t *>(r_value) = Self(reference)->*kField;
}

// A field stored as given; with kRecompute the rectangle follows, with kCache the generated
// outline is forgotten.
template <uint16_t QdGraphic::*kField, bool kRecompute, bool kCache>
void SetField(QdExecContext *, void *reference, const void *value) {
  QdGraphic *g = Self(reference);
  const QdRectangle old = g->rect;
  // The value is saturated to 0..65535 first. The rectangle and the cached outline are brought up
  // to date after the store and before the redraw, which would otherwise work from the old shape.
  g->*kField = ToU16(InInt(value));
  if (kRecompute) g->recomputeRectangle();
  if (kCache) g->dropRegularCache();
  Redraw(g, old);
}

void GetStyle(QdExecContext *, void *reference, void *r_value) {
  *static_cast<uint32_t *>(r_value) = Self(reference)->getStyleProperty();
}
void SetStyle(QdExecContext *, void *reference, const void *value) {
  Self(reference)->setStyle(InEnum(value));
}

void GetFillRule(QdExecContext *, void *reference, void *r_value) {
  *static_cast<uint32_t *>(r_value) = Self(reference)->getFillRule();
}
void SetFillRule(QdExecContext *, void *reference, const void *value) {
  QdGraphic *g = Self(reference);
  // Setting the rule it already has costs no redraw. A real change alters what is painted inside
  // the shape and not its extent, so the current rectangle serves as the old one too.
  if (g->getFillRule() == InEnum(value)) return;
  g->setFillRuleBits(InEnum(value));
  Redraw(g, g->rect);
}

void GetEditMode(QdExecContext *, void *reference, void *r_value) {
  *static_cast<uint32_t *>(r_value) = Self(reference)->getEditMode();
}
void SetEditMode(QdExecContext *, void *reference, const void *value) {
  Self(reference)->setEditTool(InEnum(value));
}

void GetCap(QdExecContext *, void *reference, void *r_value) {
  *static_cast<uint32_t *>(r_value) = Self(reference)->getCapStyle();
}
void SetCap(QdExecContext *, void *reference, const void *value) {
  QdGraphic *g = Self(reference);
  // An equal value returns early. Otherwise the old rectangle is kept, because a new cap style can
  // change how far the stroke reaches and so the rectangle itself.
  if (g->getCapStyle() == InEnum(value)) return;
  const QdRectangle old = g->rect;
  g->setCapBits(InEnum(value));
  g->recomputeRectangle();
  Redraw(g, old);
}

void GetJoin(QdExecContext *, void *reference, void *r_value) {
  *static_cast<uint32_t *>(r_value) = Self(reference)->getJoinStyle();
}
void SetJoin(QdExecContext *, void *reference, const void *value) {
  QdGraphic *g = Self(reference);
  // Handled as for the caps: a miter reaches further out than a bevel, so the rectangle is
  // recomputed between storing the bits and redrawing.
  if (g->getJoinStyle() == InEnum(value)) return;
  const QdRectangle old = g->rect;
  g->setJoinBits(InEnum(value));
  g->recomputeRectangle();
  Redraw(g, old);
}

void GetMiter(QdExecContext *, void *reference, void *r_value) {
  *static_cast<double *>(r_value) = Self(reference)->miterLimit;
}
void SetMiter(QdExecContext *, void *reference, const void *value) {
  Self(reference)->setMiterLimit(*static_cast<const double *>(value));
}

void SetLineSize(QdExecContext *, void *reference, const void *value) {
  Self(reference)->setLineSize(ToU16(InInt(value)));
}
void SetPolySides(QdExecContext *, void *reference, const void *value) {
  Self(reference)->setPolySides(InInt(value));
}
// The angle of an oval is its start angle, and other styles have a separate field.
// setAngleProperty() makes the same choice, so a value is read from the field it was written to.
void GetAngle(QdExecContext *, void *reference, void *r_value) {
  QdGraphic *g = Self(reference);
  *static_cast<int32_t *>(r_value) =
      g->getStyle() == kQdGraphicStyleOval ? g->startAngle : g->angle;
}
void SetAngle(QdExecContext *, void *reference, const void *value) {
  Self(reference)->setAngleProperty(InInt(value));
}
void SetStartAngle(QdExecContext *, void *reference, const void *value) {
  Self(reference)->setStartAngle(InInt(value));
}
void SetArcAngle(QdExecContext *, void *reference, const void *value) {
  Self(reference)->setArcAngle(InInt(value));
}

void SetFilled(QdExecContext *ctx, void *reference, const void *value) {
  // setFilled() refuses when the open outlines cannot be closed, and the graphic is then
  // unchanged.
  if (!Self(reference)->setFilled(InBool(value))) ctx->throwError(kQdExecErrorGraphicTooManyPoints);
}
void SetMarkerFilled(QdExecContext *ctx, void *reference, const void *value) {
  if (!Self(reference)->setMarkerFilled(InBool(value)))
    ctx->throwError(kQdExecErrorGraphicTooManyPoints);
}

// The plain form reports the stored label, which may be empty. The form below asks for the label
// or the name and serves the effective rows.
void GetLabel(QdExecContext *, void *reference, void *r_value) {
  PutText(r_value, Self(reference)->label.get());
}
void GetLabelOrName(QdExecContext *, void *reference, void *r_value) {
  PutText(r_value, Self(reference)->getLabelOrName());
}
void SetLabel(QdExecContext *, void *reference, const void *value) {
  // Both the pointer to the string and the string itself may be null; either one clears the label.
  const QdStringRef *text = static_cast<const QdStringRef *>(value);
  Self(reference)->setLabel(text != nullptr && *text != nullptr ? *text : kQdEmptyString);
}
void GetUnicodeLabel(QdExecContext *ctx, void *reference, void *r_value) {
  QdStringRef text = Self(reference)->label.get();
  QdPropertyEncodeUtf16(ctx, text != nullptr ? text : kQdEmptyString, r_value);
}
void GetUnicodeLabelOrName(QdExecContext *ctx, void *reference, void *r_value) {
  QdPropertyEncodeUtf16(ctx, Self(reference)->getLabelOrName(), r_value);
}
void SetUnicodeLabel(QdExecContext *ctx, void *reference, const void *value) {
  QdAutoRef<QdStringRef> text;
  // When the data cannot be decoded the label stays as it was.
  if (QdPropertyDecodeUtf16(ctx, value, text)) Self(reference)->setLabel(text.get());
}

// Point lists go out as a foundation-allocated array with breaks written as a blank line.
void PutPoints(QdExecContext *ctx, const std::vector<QdPoint> &list, void *r_value) {
  // The result is set to an empty list first, so a failed allocation still leaves the caller a
  // valid count and pointer.
  QdPropertyList &out = *static_cast<QdPropertyList *>(r_value);
  out = {0, nullptr};
  if (list.empty()) return;
  QdPoint *items = nullptr;
  if (!QdMemoryAllocate(list.size() * sizeof(QdPoint), reinterpret_cast<void **>(&items))) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  for (size_t i = 0; i < list.size(); ++i)
    items[i] = list[i].x == kQdPointBreak ? QdPoint{kQdPointBreak, kQdPointBreak} : list[i];
  out = {uint32_t(list.size()), items};
}
// Copies the caller's array into a vector, which the graphic's setters can then close, shift and
// move from without touching the caller's data. The item pointer must cover count points.
std::vector<QdPoint> InPoints(const void *value) {
  const QdPropertyList &in = *static_cast<const QdPropertyList *>(value);
  const QdPoint *items = static_cast<const QdPoint *>(in.items);
  return std::vector<QdPoint>(items, items + in.count);
}

template <bool kRelative, bool kEffective>
void GetPoints(QdExecContext *ctx, void *reference, void *r_value) {
  PutPoints(ctx, Self(reference)->getPoints(kRelative, kEffective), r_value);
}
template <bool kRelative>
void SetPoints(QdExecContext *ctx, void *reference, const void *value) {
  // One error covers two refusals in setPoints(): a list that is too long, and one whose outlines
  // could not be closed for filling.
  if (!Self(reference)->setPoints(InPoints(value), kRelative))
    ctx->throwError(kQdExecErrorGraphicTooManyPoints);
}
void GetMarkerPoints(QdExecContext *ctx, void *reference, void *r_value) {
  PutPoints(ctx, Self(reference)->markerPoints, r_value);
}
void SetMarkerPoints(QdExecContext *ctx, void *reference, const void *value) {
  if (!Self(reference)->setMarkerPoints(InPoints(value)))
    ctx->throwError(kQdExecErrorGraphicTooManyPoints);
}

void GetDashes(QdExecContext *ctx, void *reference, void *r_value) {
  const std::vector<uint8_t> &dashes = Self(reference)->dashes;
  QdPropertyList &out = *static_cast<QdPropertyList *>(r_value);
  out = {0, nullptr};
  if (dashes.empty()) return;
  // Dashes are stored as bytes but go out as 32-bit integers, so they are widened one at a time
  // and cannot be copied as a block.
  int32_t *items = nullptr;
  if (!QdMemoryAllocate(dashes.size() * sizeof(int32_t), reinterpret_cast<void **>(&items))) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  for (size_t i = 0; i < dashes.size(); ++i) items[i] = dashes[i];
  out = {uint32_t(dashes.size()), items};
}
void SetDashes(QdExecContext *ctx, void *reference, const void *value) {
  const QdPropertyList &in = *static_cast<const QdPropertyList *>(value);
  const uint32_t *items = static_cast<const uint32_t *>(in.items);
  // The values are passed on at full width so that setDashes() can refuse 256 instead of seeing it
  // cut down to 0.
  if (!Self(reference)->setDashes(std::vector<uint32_t>(items, items + in.count)))
    ctx->throwError(kQdExecErrorGraphicBadDash);
}

// The gradient keys, in the order of the whole array.
enum Key : uint32_t { kType, kRamp, kFrom, kTo, kVia, kQuality, kMirror, kRepeat, kWrap, kKeys };
// Indexed by Key, so the names must stay in the order of the enum. The same names serve for
// looking up a key and for building the array.
const char *const kKeyNames[kKeys] = {"type",    "ramp",   "from",   "to",  "via",
                                      "quality", "mirror", "repeat", "wrap"};

// Case is ignored, so "Type" finds kType. On false *r_key is not written, and the caller must not
// use it.
bool LookUpKey(QdNameRef name, Key *r_key) {
  for (uint32_t k = 0; k < kKeys; ++k)
    if (QdStringIsEqualToCString(QdNameGetString(name), kKeyNames[k],
                                 kQdStringOptionCompareCaseless)) {
      *r_key = Key(k);
      return true;
    }
  return false;
}

// Returns the first entry with the value, which matters for kinds, where two names share 0. A
// value with no entry gives an empty tag.
const char *EnumTag(const QdExecEnumTypeInfo &type, uint32_t value) {
  for (uint32_t i = 0; i < type.count; ++i)
    if (type.entries[i].value == value) return type.entries[i].tag;
  return "";
}

// The value of one key as a boxed value (a new reference); null when it cannot be made.
QdValueRef FormatKey(const QdGraphicGradient &g, Key key) {
  QdValueRef made = nullptr;
  auto point = [&](QdPoint p) {
    // The longest text, "-32768,-32768", takes 14 bytes with its terminator, so 24 are enough.
    char text[24];
    snprintf(text, sizeof text, "%d,%d", p.x, p.y);
    QdStringRef s = nullptr;
    return QdStringCreateWithCString(text, &s) ? QdValueRef(s) : nullptr;
  };
  auto cstring = [&](const char *text) {
    QdStringRef s = nullptr;
    return QdStringCreateWithCString(text, &s) ? QdValueRef(s) : nullptr;
  };
  switch (key) {
    case kType:
      return cstring(EnumTag(kKindType, g.kind));
    case kQuality:
      return cstring(EnumTag(kQualityType, g.quality));
    case kRamp: {
      QdStringRef s = nullptr;
      return QdGradientFillFormatRamp(g.stops, &s) ? QdValueRef(s) : nullptr;
    }
    case kFrom:
      return point(g.from);
    case kTo:
      return point(g.to);
    case kVia:
      return point(g.via);
    case kMirror:
      // The shared constants are retained so that the caller can release them just as it releases
      // the freshly made strings and numbers.
      return QdValueRetain(g.mirror ? kQdTrue : kQdFalse);
    case kWrap:
      return QdValueRetain(g.wrap ? kQdTrue : kQdFalse);
    case kRepeat: {
      QdNumberRef n = nullptr;
      return QdNumberCreateWithInteger(g.repeat, &n) ? QdValueRef(n) : nullptr;
    }
    default:
      return made;
  }
}

// Stores one key; false (with the context's error) when the value is refused. *r_changed says
// whether the record changed.
bool StoreKey(QdExecContext *ctx, QdGraphicGradient &g, Key key, QdValueRef value,
              bool *r_changed) {
  uint32_t number = 0;
  bool on = false;
  switch (key) {
    case kType:
      // parseEnum() fills number before the comparison, so giving a gradient the kind it already
      // has does not count as a change.
      if (!ctx->parseEnum(kKindType, value, &number)) return false;
      *r_changed |= g.kind != number;
      g.kind = uint8_t(number);
      return true;
    case kRamp: {
      QdAutoRef<QdStringRef> text;
      QdStringRef converted = nullptr;
      if (!ctx->convertToString(value, &converted)) {
        ctx->throwError(kQdExecErrorGradientBadRamp);
        return false;
      }
      text = QdAutoRef<QdStringRef>(converted);
      // Parsed aside, so a ramp that fails keeps the stops the gradient had.
      std::vector<QdGradientStop> stops;
      if (!QdGradientFillParseRamp(text.get(), &stops)) {
        ctx->throwError(kQdExecErrorGradientBadRamp);
        return false;
      }
      // A new ramp counts as a change without being compared with the old stops, so setting an
      // identical one still redraws.
      g.stops = std::move(stops);
      *r_changed = true;
      return true;
    }
    case kFrom:
    case kTo:
    case kVia: {
      QdPoint p;
      // A value that does not convert to a point leaves that point as it was and still counts as
      // success, so the remaining keys are applied.
      if (!ctx->convertToPoint(value, &p)) return true;
      (key == kFrom ? g.from : key == kTo ? g.to : g.via) = p;
      *r_changed = true;
      return true;
    }
    case kQuality:
      if (!ctx->parseEnum(kQualityType, value, &number)) return false;
      *r_changed |= g.quality != number;
      g.quality = uint8_t(number);
      return true;
    case kMirror:
    case kWrap:
      if (!QdExecConvertToBool(*ctx, value, &on)) return false;
      *r_changed |= (key == kMirror ? g.mirror : g.wrap) != on;
      (key == kMirror ? g.mirror : g.wrap) = on;
      return true;
    case kRepeat: {
      int32_t signed_number = 0;
      if (!ctx->convertToInt(value, &signed_number)) return false;
      // Read as unsigned, so negative counts are large ones.
      number = uint32_t(signed_number);
      // The result stays within 1..255: 0 becomes 1, 300 becomes 255, and -1, read as 4294967295,
      // becomes 255 as well.
      const uint8_t repeat = number == 0 ? 1 : number >= 256 ? 255 : uint8_t(number);
      *r_changed |= g.repeat != repeat;
      g.repeat = repeat;
      return true;
    }
    default:
      return false;
  }
}

void PutValue(QdExecValue &out, QdValueRef value) {
  QdExecValueSetValueRef(out, value);
}

template <uint32_t kRole>
void GetGradient(QdExecContext *ctx, void *reference, void *r_value) {
  QdExecValue &out = *static_cast<QdExecValue *>(r_value);
  const QdGraphicGradient *g = Self(reference)->getGradient(kRole);
  QdArrayRef array = nullptr;
  // The array is made before the gradient is examined, so a graphic without a gradient answers
  // with an empty array. SetGradient() takes an empty array as a request to remove, so that answer
  // can be set back.
  if (!QdArrayCreateMutable(&array)) return ctx->setStatus(kQdExecStatusError);
  for (uint32_t k = 0; g != nullptr && k < kKeys; ++k) {
    QdValueRef value = FormatKey(*g, Key(k));
    if (value == nullptr || !QdArrayStoreValue(array, false, QdNAME(kKeyNames[k]), value)) {
      // A failure part of the way through drops the whole array, so the caller does not receive a
      // partial gradient as if it were complete.
      QdValueRelease(value);
      QdValueRelease(array);
      return ctx->setStatus(kQdExecStatusError);
    }
    QdValueRelease(value);
  }
  PutValue(out, QdValueRef(array));
}

template <uint32_t kRole>
void GetGradientKey(QdExecContext *ctx, void *reference, void *r_value) {
  QdNameRef name = KeyName(reference);
  // An empty key means the whole gradient, so the keyed and the plain row give the same answer for
  // it.
  if (name == nullptr || QdStringIsEmpty(QdNameGetString(name)))
    return GetGradient<kRole>(ctx, reference, r_value);
  QdExecValue &out = *static_cast<QdExecValue *>(r_value);
  Key key;
  // The key is checked before the gradient, so an unknown key is an error even on a graphic that
  // has none, while a known key there gives the empty string.
  if (!LookUpKey(name, &key)) return ctx->throwError(kQdExecErrorGradientBadKey, name);
  const QdGraphicGradient *g = Self(reference)->getGradient(kRole);
  if (g == nullptr) return PutValue(out, QdValueRetain(QdValueRef(kQdEmptyString)));
  QdValueRef value = FormatKey(*g, key);
  if (value == nullptr) return ctx->setStatus(kQdExecStatusError);
  PutValue(out, value);
}

// Sets the keys on the graphic's gradient, made with the defaults when it has none; a failed
// set leaves the gradient as it was.
bool StoreKeys(QdExecContext *ctx, QdGraphic *graphic, uint32_t role, const Key *keys,
               const QdValueRef *values, uint32_t count) {
  // A reference to the owning pointer, so that a gradient can be put into an empty slot below.
  std::unique_ptr<QdGraphicGradient> &slot = graphic->gradientSlot(role);
  const bool created = !slot;
  // The keys are applied to a copy, and returning from the loop simply discards it. Without the
  // copy, a bad third key would leave the first two in force.
  QdGraphicGradient work = created ? *QdGradientFillCreateDefault(graphic->rect) : *slot;
  // A newly made gradient counts as a change even if the keys only repeat its defaults. count may
  // be 0, in which case an empty slot still gains the default gradient.
  bool changed = created;
  for (uint32_t i = 0; i < count; ++i)
    if (!StoreKey(ctx, work, keys[i], values[i], &changed)) return false;
  // Edit modes 1 and 2 are the fill and stroke gradients, so role 0 matches mode 1 and role 1
  // matches mode 2.
  const bool tool = graphic->getEditMode() == role + 1;
  // The tool is invalidated on both sides of the store: here while the gradient still has its old
  // points, and again once the new ones are in place.
  if (tool) graphic->invalidateEditTool();
  // The object is created only when the slot is empty. Otherwise the assignment goes into the
  // existing record, so pointers to it stay good.
  if (created) slot = std::make_unique<QdGraphicGradient>();
  *slot = std::move(work);
  if (tool) graphic->invalidateEditTool();
  // Called even when nothing changed, because it also removes the colour and pattern that the
  // gradient replaces; changed decides only about the redraw.
  graphic->gradientChanged(role, changed);
  return true;
}

template <uint32_t kRole>
void SetGradient(QdExecContext *ctx, void *reference, const void *value) {
  QdGraphic *graphic = Self(reference);
  QdExecValue copy;
  // The incoming value is const, so the conversion is given a copy of it. held then keeps the
  // boxed result for the rest of the call, early returns included.
  static_cast<const QdExecValue *>(value)->copy(copy);
  QdValueRef boxed = nullptr;
  if (!QdExecValueToValueRef(*ctx, copy.type, copy.payload, &boxed)) return;
  QdAutoRef<QdValueRef> held(boxed);
  QdArrayRef array = nullptr;
  // An empty value or an array without elements removes the gradient. The colour it displaced is
  // not brought back, since gradientChanged() deleted that entry when the gradient was set.
  if (QdValueIsEmpty(boxed) || (QdValueGetTypeCode(boxed) == kQdValueTypeCodeArray &&
                                QdArrayGetCount(QdArrayRef(boxed)) == 0)) {
    if (graphic->getGradient(kRole) != nullptr) {
      graphic->invalidateEditTool();
      graphic->gradientSlot(kRole).reset();
      if (graphic->getEditMode() == kRole + 1) graphic->setEditTool(0);
      graphic->gradientChanged(kRole, true);
    }
    return;
  }
  if (!ctx->convertToArray(boxed, true, &array)) return ctx->setStatus(kQdExecStatusError);
  QdAutoRef<QdArrayRef> held_array(array);
  if (QdArrayGetCount(array) == 0) return;
  // The keys in the order their effects depend on: the type last.
  static const Key kOrder[] = {kWrap, kMirror, kRepeat, kQuality, kVia, kTo, kFrom, kRamp, kType};
  // The loop below adds at most one entry for a key in kOrder, so kKeys places are enough.
  Key keys[kKeys];
  QdValueRef values[kKeys];
  uint32_t count = 0;
  for (Key key : kOrder) {
    QdValueRef found = nullptr;
    // Keys missing from the array keep the gradient's current setting, or the default for a new
    // one. Names outside the nine are never looked up, so they cause no error here, unlike in
    // SetGradientKey().
    if (QdArrayFetchValue(array, false, QdNAME(kKeyNames[key]), &found)) {
      keys[count] = key;
      values[count++] = found;
    }
  }
  // The values are used without references of their own, so held_array has to outlive this call.
  StoreKeys(ctx, graphic, kRole, keys, values, count);
}

template <uint32_t kRole>
void SetGradientKey(QdExecContext *ctx, void *reference, const void *value) {
  QdNameRef name = KeyName(reference);
  // As in the getter, an empty key hands the value on as a whole gradient, which also allows it to
  // remove the gradient.
  if (name == nullptr || QdStringIsEmpty(QdNameGetString(name)))
    return SetGradient<kRole>(ctx, reference, value);
  Key key;
  if (!LookUpKey(name, &key)) return ctx->throwError(kQdExecErrorGradientBadKey, name);
  QdExecValue copy;
  static_cast<const QdExecValue *>(value)->copy(copy);
  QdValueRef boxed = nullptr;
  if (!QdExecValueToValueRef(*ctx, copy.type, copy.payload, &boxed)) return;
  QdAutoRef<QdValueRef> held(boxed);
  // One key takes the same path as a whole array, so setting one on a graphic without a gradient
  // creates it with defaults for the other eight.
  StoreKeys(ctx, Self(reference), kRole, &key, &boxed, 1);
}

using G = QdGraphic;

// Several properties share storage: the three pen sizes use lineSize, showfill and opaque use one
// flag, and text is the label. A property that has an effective form needs two rows, the second
// with effective 1; both take the same setter, so only reading differs. Each gradient also has two
// rows, and the one marked isArray passes the key through the reference.
const QdPropertyInfo kGraphicRows[] = {
    Row(kQdPropertyIdAntialiased, kQdPropertyTypeBool, GetFlag<kQdGraphicFlagAntialiased>,
        SetFlag<kQdGraphicFlagAntialiased, false>),
    Row(kQdPropertyIdFillrule, kQdPropertyTypeEnum, GetFillRule, SetFillRule, &kFillRuleType),
    Row(kQdPropertyIdEditmode, kQdPropertyTypeEnum, GetEditMode, SetEditMode, &kEditModeType),
    Row(kQdPropertyIdCapstyle, kQdPropertyTypeEnum, GetCap, SetCap, &kCapType),
    Row(kQdPropertyIdJoinstyle, kQdPropertyTypeEnum, GetJoin, SetJoin, &kJoinType),
    Row(kQdPropertyIdMiterlimit, kQdPropertyTypeDouble, GetMiter, SetMiter),
    Row(kQdPropertyIdLinesize, kQdPropertyTypeInt16, GetField<&G::lineSize>, SetLineSize),
    Row(kQdPropertyIdPenwidth, kQdPropertyTypeInt16, GetField<&G::lineSize>, SetLineSize),
    Row(kQdPropertyIdPenheight, kQdPropertyTypeInt16, GetField<&G::lineSize>, SetLineSize),
    Row(kQdPropertyIdPolysides, kQdPropertyTypeInt16, GetField<&G::polySides>, SetPolySides),
    Row(kQdPropertyIdAngle, kQdPropertyTypeInt16, GetAngle, SetAngle),
    Row(kQdPropertyIdStartangle, kQdPropertyTypeInt16, GetField<&G::startAngle>, SetStartAngle),
    Row(kQdPropertyIdArcangle, kQdPropertyTypeInt16, GetField<&G::arcAngle>, SetArcAngle),
    Row(kQdPropertyIdRoundheight, kQdPropertyTypeInt16, GetField<&G::roundRadius>,
        SetField<&G::roundRadius, false, true>),
    Row(kQdPropertyIdArrowsize, kQdPropertyTypeInt16, GetField<&G::arrowSize>,
        SetField<&G::arrowSize, true, false>),
    Row(kQdPropertyIdStartarrow, kQdPropertyTypeBool, GetFlag<kQdGraphicFlagStartArrow>,
        SetFlag<kQdGraphicFlagStartArrow, true>),
    Row(kQdPropertyIdEndarrow, kQdPropertyTypeBool, GetFlag<kQdGraphicFlagEndArrow>,
        SetFlag<kQdGraphicFlagEndArrow, true>),
    Row(kQdPropertyIdMarkerlinesize, kQdPropertyTypeInt16, GetField<&G::markerLineSize>,
        SetField<&G::markerLineSize, true, false>),
    Row(kQdPropertyIdMarkerdrawn, kQdPropertyTypeBool, GetFlag<kQdGraphicFlagMarkerDrawn>,
        SetFlag<kQdGraphicFlagMarkerDrawn, true>),
    Row(kQdPropertyIdMarkerfilled, kQdPropertyTypeBool, GetFlag<kQdGraphicFlagMarkerFilled>,
        SetMarkerFilled),
    Row(kQdPropertyIdRoundends, kQdPropertyTypeBool, GetFlag<kQdGraphicFlagRoundEnds>,
        SetFlag<kQdGraphicFlagRoundEnds, false>),
    Row(kQdPropertyIdDontresize, kQdPropertyTypeBool, GetFlag<kQdGraphicFlagDontResize>,
        SetFlag<kQdGraphicFlagDontResize, false>),
    Row(kQdPropertyIdStyle, kQdPropertyTypeEnum, GetStyle, SetStyle, &kStyleType),
    Row(kQdPropertyIdShowname, kQdPropertyTypeBool, GetFlag<kQdGraphicFlagShowName>,
        SetFlag<kQdGraphicFlagShowName, false>),
    Row(kQdPropertyIdLabel, kQdPropertyTypeString, GetLabel, SetLabel, nullptr, 0, 1),
    Row(kQdPropertyIdLabel, kQdPropertyTypeString, GetLabelOrName, SetLabel, nullptr, 1, 1),
    Row(kQdPropertyIdText, kQdPropertyTypeString, GetLabel, SetLabel, nullptr, 0, 1),
    Row(kQdPropertyIdText, kQdPropertyTypeString, GetLabelOrName, SetLabel, nullptr, 1, 1),
    Row(kQdPropertyIdUnicodelabel, kQdPropertyTypeData, GetUnicodeLabel, SetUnicodeLabel, nullptr,
        0, 1),
    Row(kQdPropertyIdUnicodelabel, kQdPropertyTypeData, GetUnicodeLabelOrName, SetUnicodeLabel,
        nullptr, 1, 1),
    Row(kQdPropertyIdUnicodetext, kQdPropertyTypeData, GetUnicodeLabel, SetUnicodeLabel, nullptr, 0,
        1),
    Row(kQdPropertyIdUnicodetext, kQdPropertyTypeData, GetUnicodeLabelOrName, SetUnicodeLabel,
        nullptr, 1, 1),
    Row(kQdPropertyIdShowfill, kQdPropertyTypeBool, GetFlag<kQdGraphicFlagFilled>, SetFilled),
    Row(kQdPropertyIdOpaque, kQdPropertyTypeBool, GetFlag<kQdGraphicFlagFilled>, SetFilled),
    Row(kQdPropertyIdFillgradient, kQdPropertyTypeExecValue, GetGradient<0>, SetGradient<0>),
    Row(kQdPropertyIdFillgradient, kQdPropertyTypeExecValue, GetGradientKey<0>, SetGradientKey<0>,
        nullptr, 0, 0, 1),
    Row(kQdPropertyIdStrokegradient, kQdPropertyTypeExecValue, GetGradient<1>, SetGradient<1>),
    Row(kQdPropertyIdStrokegradient, kQdPropertyTypeExecValue, GetGradientKey<1>, SetGradientKey<1>,
        nullptr, 0, 0, 1),
    Row(kQdPropertyIdMarkerpoints, kQdPropertyTypeLoosePointArray, GetMarkerPoints,
        SetMarkerPoints),
    Row(kQdPropertyIdDashes, kQdPropertyTypeUIntArrayOfItems, GetDashes, SetDashes),
    Row(kQdPropertyIdPoints, kQdPropertyTypeLoosePointArray, GetPoints<false, false>,
        SetPoints<false>, nullptr, 0, 1),
    Row(kQdPropertyIdPoints, kQdPropertyTypeLoosePointArray, GetPoints<false, true>,
        SetPoints<false>, nullptr, 1, 1),
    Row(kQdPropertyIdRelativepoints, kQdPropertyTypeLoosePointArray, GetPoints<true, false>,
        SetPoints<true>, nullptr, 0, 1),
    Row(kQdPropertyIdRelativepoints, kQdPropertyTypeLoosePointArray, GetPoints<true, true>,
        SetPoints<true>, nullptr, 1, 1),
};

// A colour or pattern of a gradient's role replaces the gradient: it is dropped first, then the
// controls' own setter stores the colour.
template <uint32_t kId, uint32_t kRole>
void SetColorDroppingGradient(QdExecContext *ctx, void *reference, const void *value) {
  QdGraphic *g = Self(reference);
  if (g->getGradient(kRole) != nullptr) {
    // The tool is switched off while the gradient it edits still exists; after the reset it would
    // refer to a record that is gone.
    if (g->getEditMode() == kRole + 1) g->setEditTool(kQdGraphicEditNone);
    g->gradientSlot(kRole).reset();
  }
  // The lookup goes to the controls' table on purpose. The graphic's own table holds this very
  // function for the property, so finding the setter there would recurse without end.
  const QdPropertyInfo *row = QdPropertyTableLookup(gObjectPropertyAccess->getControlTable(), kId,
                                                    false, false, kQdPropertyModeObject);
  if (row != nullptr && row->setter != nullptr) row->setter(ctx, reference, value);
}

// Pairs a property of the controls' table with the setter that takes its place; the rest of the
// row is copied in getPropertyTable().
struct ColorOverride {
  uint32_t property;
  QdPropertySetter setter;
};
// Foreground entries drop the stroke gradient, role 1, and background entries the fill gradient,
// role 0. gradientChanged() uses the same pairing in the other direction, so the two must be
// changed together.
const ColorOverride kColorOverrides[] = {
    {kQdPropertyIdForegroundcolor, SetColorDroppingGradient<kQdPropertyIdForegroundcolor, 1>},
    {kQdPropertyIdForegroundpattern, SetColorDroppingGradient<kQdPropertyIdForegroundpattern, 1>},
    {kQdPropertyIdBackgroundcolor, SetColorDroppingGradient<kQdPropertyIdBackgroundcolor, 0>},
    {kQdPropertyIdBackgroundpattern, SetColorDroppingGradient<kQdPropertyIdBackgroundpattern, 0>},
};

}  // namespace

const QdPropertyTable *QdGraphic::getPropertyTable() const {
  // Before the property library starts, objects answer as having no properties.
  const QdPropertyTable *parent = gObjectPropertyAccess->getControlTable();
  // This has to stay ahead of the statics below. They are initialised once, so building them with
  // a null parent would fix that state for the rest of the run.
  if (parent == nullptr) return nullptr;
  // The colour rows are the controls' own, with a setter that drops the gradient first.
  static const std::vector<QdPropertyInfo> rows = [parent] {
    std::vector<QdPropertyInfo> made(std::begin(kGraphicRows), std::end(kGraphicRows));
    for (const ColorOverride &o : kColorOverrides) {
      const QdPropertyInfo *row =
          QdPropertyTableLookup(parent, o.property, false, false, kQdPropertyModeObject);
      // A colour the parent does not have, or cannot set, gets no row here, and a lookup is left
      // to the parent table.
      if (row == nullptr || row->setter == nullptr) continue;
      // Only the setter differs in the copy, so the type and the getter stay those of the
      // controls.
      QdPropertyInfo copy = *row;
      copy.setter = o.setter;
      made.push_back(copy);
    }
    return made;
  }();
  // The table points into rows, which is static and not modified after it is built, so the pointer
  // stays good for later callers.
  static const QdPropertyTable table = {parent, uint32_t(rows.size()), rows.data()};
  return &table;
}

// A whole number of degrees brought into 0..359.
static uint16_t NormaliseAngle(int32_t degrees) {
  // The remainder keeps the sign of the dividend in C++, hence the correction: -90 gives -90 and
  // then 270, 450 gives 90, and 360 gives 0.
  const int32_t r = degrees % 360;
  return uint16_t(r < 0 ? r + 360 : r);
}

void QdGraphic::setLineSize(uint16_t size) {
  // The rectangle includes the stroke, so a new line size can move it; the old one is kept for the
  // redraw.
  const QdRectangle old = rect;
  lineSize = size;
  recomputeRectangle();
  dropRegularCache();
  geometryChanged(old);
}

void QdGraphic::setPolySides(int32_t sides) {
  // Fewer than three sides make no polygon, so 3 and everything below it, negatives included, give
  // 3. The upper limit keeps the cast from wrapping: 70000 gives 65535.
  polySides = sides < 4 ? 3 : uint16_t(std::min(sides, 65535));
  dropRegularCache();
  geometryChanged(rect);
}

// The angle is brought into 0..359 for either field, and the cached outline is dropped because it
// may have been generated for the old angle.
void QdGraphic::setAngleProperty(int32_t degrees) {
  if (getStyle() == kQdGraphicStyleOval)
    startAngle = NormaliseAngle(degrees);
  else
    angle = NormaliseAngle(degrees);
  dropRegularCache();
  geometryChanged(rect);
}

void QdGraphic::setStartAngle(int32_t degrees) {
  startAngle = NormaliseAngle(degrees);
  geometryChanged(rect);
}

void QdGraphic::setArcAngle(int32_t degrees) {
  // The sweep is clamped and not wrapped, because 360 means the whole oval and has to remain
  // distinct from 0. An input of 400 gives 360 here, while as a start angle it gives 40.
  arcAngle = uint16_t(std::clamp(degrees, 0, 360));
  geometryChanged(rect);
}

void QdGraphic::setMiterLimit(double limit) {
  // Negating the test sends NaN to 1 along with values below 1.
  if (!(limit >= 1)) limit = 1;
  // Compared in single precision because that is how the limit is stored. A double such as 1.1
  // would never equal its stored form, and setting it again would then redraw each time.
  if (float(limit) == miterLimit) return;
  const QdRectangle old = rect;
  miterLimit = float(limit);
  recomputeRectangle();
  geometryChanged(old);
}

uint32_t QdGraphic::getStyleProperty() const {
  const uint32_t style = getStyle();
  // The inverse of what setStyle() does for text. A rectangle given line size 0 and a shown name
  // by separate settings therefore reads as text too.
  if (style == kQdGraphicStyleRectangle && lineSize == 0 && getFlag(kQdGraphicFlagShowName))
    return kQdGraphicStyleText;
  return style;
}

void QdGraphic::setStyle(uint32_t style) {
  const QdRectangle old = rect;
  // Clearing the style bits leaves 0, the rectangle, which is the base that the text branch builds
  // on.
  flags &= ~kQdGraphicFlagStyle;
  if (style == kQdGraphicStyleText) {
    setFlag(true, kQdGraphicFlagShowName);
    lineSize = 0;
  } else if (style == kQdGraphicStyleArc) {
    // The arc needs no style bits of its own: it is stored as an oval, and the sweep of 90 sets it
    // apart from a full one.
    flags |= kQdGraphicStyleOval;
    arcAngle = 90;
  } else {
    flags |= style & kQdGraphicFlagStyle;
    recomputeRectangle();
  }
  dropRegularCache();
  geometryChanged(old);
}

bool QdGraphic::setDashes(const std::vector<uint32_t> &values) {
  uint64_t sum = 0;
  for (uint32_t v : values) {
    // This loop finishes before dashes is touched, so a refused list leaves the old pattern in
    // place.
    if (v > 255) return false;
    sum += v;
  }
  dashes.clear();
  // A list of zeros has nothing to draw and is stored as no dashes: {0, 0} clears the pattern,
  // while {4, 0} is kept whole.
  if (sum != 0)
    for (uint32_t v : values) dashes.push_back(uint8_t(v));
  setFlag(!dashes.empty(), kQdGraphicFlagHasDashes);
  geometryChanged(rect);
  return true;
}

std::vector<QdPoint> QdGraphic::getPoints(bool relative, bool effective) {
  std::vector<QdPoint> list;
  // Styles that do not keep points answer with an empty list, unless the effective form was asked
  // for, which takes the points from getEffectivePoints().
  if (isPointStyle())
    list = points;
  else if (effective)
    list = getEffectivePoints();
  // The rectangle is the outer one already: the points' box grown for the stroke, arrows and
  // markers.
  if (relative)
    for (QdPoint &p : list)
      if (p.x != kQdPointBreak) p = {int16_t(p.x - rect.x), int16_t(p.y - rect.y)};
  return list;
}

// Both refusals come before the first change to the graphic, so false means that the points, the
// rectangle and the caches are as they were. The list is taken by value, which lets it be closed
// and shifted here.
bool QdGraphic::setPoints(std::vector<QdPoint> list, bool relative) {
  if (list.size() > kQdGraphicMaxPoints) return false;
  if (getFlag(kQdGraphicFlagFilled) && getStyle() == kQdGraphicStylePolygon &&
      !closeSubpaths(&list))
    return false;
  if (relative)
    for (QdPoint &p : list)
      if (p.x != kQdPointBreak)
        p = {int16_t(std::clamp(p.x + rect.x, -32767, 32767)),
             int16_t(std::clamp(p.y + rect.y, -32767, 32767))};
  // Relative points have already been shifted by this rectangle: with rect.x at 100 a point at 20
  // becomes 120. The recompute below replaces it, so the shift could not come later.
  const QdRectangle old = rect;
  const bool tool = !relative && getEditMode() == kQdGraphicEditPolygon;
  // Invalidated before and after the exchange, so that the handles of the old points are dealt
  // with as well as those of the new ones.
  if (tool) invalidateEditTool();
  dropRegularCache();
  points = std::move(list);
  referencePoints.clear();
  recomputeRectangle();
  if (tool) invalidateEditTool();
  geometryChanged(old);
  return true;
}

bool QdGraphic::setMarkerPoints(std::vector<QdPoint> list) {
  if (list.size() > kQdGraphicMaxPoints) return false;
  const QdRectangle old = rect;
  // Whether the marker is drawn follows the list: an empty one switches it off and a non-empty one
  // switches it on, overriding an earlier setting of that flag.
  if (list.empty()) {
    markerPoints.clear();
    setFlag(false, kQdGraphicFlagMarkerDrawn);
  } else {
    // The closing is done on the local list, so a refusal leaves both the old marker and its flag.
    if (getFlag(kQdGraphicFlagMarkerFilled) && !closeSubpaths(&list)) return false;
    markerPoints = std::move(list);
    setFlag(true, kQdGraphicFlagMarkerDrawn);
  }
  recomputeRectangle();
  geometryChanged(old);
  return true;
}

bool QdGraphic::setFilled(bool on) {
  // Outlines are closed only on the step from unfilled to filled, and before the flag changes, so
  // a failure leaves the graphic unfilled. Turning the fill off does not open them again.
  if (on && !getFlag(kQdGraphicFlagFilled) && !closeSubpolygons()) return false;
  if (changeFlag(on, kQdGraphicFlagFilled)) geometryChanged(rect);
  return true;
}

bool QdGraphic::setMarkerFilled(bool on) {
  if (on && !getFlag(kQdGraphicFlagMarkerFilled) && getStyle() == kQdGraphicStylePolygon) {
    // Closing may fail, so it is tried on a copy that replaces the marker only on success.
    std::vector<QdPoint> closed = markerPoints;
    if (!closeSubpaths(&closed)) return false;
    markerPoints = std::move(closed);
  }
  if (changeFlag(on, kQdGraphicFlagMarkerFilled)) geometryChanged(rect);
  return true;
}

void QdGraphic::setLabel(QdStringRef text) {
  // A label that was never set compares as the empty string, so clearing it again does nothing.
  QdStringRef current = label.get() != nullptr ? label.get() : kQdEmptyString;
  if (QdStringIsEqualTo(current, text, kQdStringOptionCompareExact)) return;
  QdStringRef copy = nullptr;
  // The old label survives when the copy cannot be made.
  if (!QdStringCopy(text, &copy)) return;
  label = QdAutoRef<QdStringRef>(copy);
  // Runs after the new label is in place, because the flags have to describe that text and not the
  // previous one.
  syncLabelFlags();
  geometryChanged(rect);
}

void QdGraphic::gradientChanged(uint32_t role, bool changed) {
  // A gradient takes the place of its role's colour: the fill's background, the stroke's
  // foreground.
  if (getGradient(role) != nullptr) {
    // The colour slots are numbered the other way round from the roles: the fill, role 0, gives up
    // slot 1, and the stroke, role 1, gives up slot 0.
    const uint32_t slot = role == 0 ? 1 : 0;
    uint16_t index;
    // Colour and pattern are looked up separately, since either may be present without the other.
    // index is read only after its lookup has succeeded.
    if (getColorIndex(slot, &index)) removeColorEntry(slot, index);
    if (getPatternIndex(slot, &index)) removePatternEntry(slot, index);
  }
  // A graphic that is not open has nothing on screen to refresh.
  if (changed && getOpenCount() != 0) layerRedrawAll();
}
