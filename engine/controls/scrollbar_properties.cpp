// The scroll bar's property table, consulted before the controls' table: the style, the thumb
// size and position, the steps, the orientation, the number format, the range ends and
// showValue, with the operations their bodies call.
#include <math.h>

#include "engine/controls/scrollbar.h"
#include "engine/properties/properties.h"
#include "engine/script/script.h"

namespace {

// Turns script reads and writes of properties into calls on a QdScrollbar, and holds the setters
// behind them. A row of kScrollbarRows joins a property to its functions, which take the object
// from the reference, unpack the value and call the matching member. A new size, position or
// parsed range end goes through moveThumbAndNotify, and the setter stops there if that returns
// false. Otherwise markValuesChanged sets the flag that save tests and redraws an open bar. Failed
// conversions return false, which the table functions turn into a script status or error.
QdScrollbar *Self(void *reference) {
  return static_cast<QdScrollbar *>(static_cast<QdObjectPropertyRef *>(reference)->object);
}

constexpr QdPropertyInfo Row(uint32_t property, QdPropertyType type, QdPropertyGetter getter,
                             QdPropertySetter setter, const void *typeInfo = nullptr) {
  return {property, 0, type, typeInfo, getter, setter, 0, 0, kQdPropertyModeObject};
}

double InDouble(const void *value) {
  return *static_cast<const double *>(value);
}

// The result is borrowed, not retained. A missing value reads as the empty string, so the setters
// need no null test.
QdStringRef InText(const void *value) {
  const QdStringRef *text = static_cast<const QdStringRef *>(value);
  return text != nullptr && *text != nullptr ? *text : kQdEmptyString;
}

// The caller receives its own retained reference, so the text outlives a later change of the bar's
// field. A null text is given out as the empty string.
void PutText(void *r_value, QdStringRef text) {
  *static_cast<QdStringRef *>(r_value) =
      QdStringRef(QdValueRetain(text != nullptr ? text : kQdEmptyString));
}

// These numbers are exchanged directly with getStyle and setStyle, so they have to stay equal to
// the kQdScrollbarStyle constants.
const QdExecEnumEntry kStyleEntries[] = {{"scrollbar", 0, 0}, {"scale", 1, 0}, {"progress", 2, 0}};
const QdExecEnumTypeInfo kStyleType = {"Interface.ScrollbarStyle", 3, kStyleEntries};
const QdExecEnumEntry kOrientationEntries[] = {{"vertical", 0, 0}, {"horizontal", 1, 0}};
const QdExecEnumTypeInfo kOrientationType = {"Interface.ScrollbarOrientation", 2,
                                             kOrientationEntries};

void GetStyle(QdExecContext *, void *reference, void *r_value) {
  *static_cast<uint32_t *>(r_value) = Self(reference)->getStyle();
}
void SetStyle(QdExecContext *, void *reference, const void *value) {
  Self(reference)->setStyle(*static_cast<const uint32_t *>(value));
}

void GetThumbSize(QdExecContext *, void *reference, void *r_value) {
  *static_cast<double *>(r_value) = Self(reference)->thumbSize;
}
void SetThumbSize(QdExecContext *, void *reference, const void *value) {
  Self(reference)->setThumbSize(InDouble(value));
}

void GetThumbPosition(QdExecContext *ctx, void *reference, void *r_value) {
  if (!Self(reference)->getThumbPositionProperty(static_cast<double *>(r_value)))
    ctx->setStatus(kQdExecStatusError);
}
void SetThumbPosition(QdExecContext *, void *reference, const void *value) {
  Self(reference)->setThumbPositionProperty(InDouble(value));
}

void GetLineIncrement(QdExecContext *, void *reference, void *r_value) {
  *static_cast<double *>(r_value) = Self(reference)->lineIncrement;
}
void SetLineIncrement(QdExecContext *, void *reference, const void *value) {
  Self(reference)->setLineIncrement(InDouble(value));
}

void GetPageIncrement(QdExecContext *, void *reference, void *r_value) {
  *static_cast<double *>(r_value) = Self(reference)->pageIncrement;
}
void SetPageIncrement(QdExecContext *, void *reference, const void *value) {
  Self(reference)->setPageIncrement(InDouble(value));
}

void GetOrientation(QdExecContext *, void *reference, void *r_value) {
  *static_cast<uint32_t *>(r_value) = Self(reference)->isHorizontal() ? 1 : 0;
}

void GetNumberFormat(QdExecContext *ctx, void *reference, void *r_value) {
  QdStringRef text = nullptr;
  // r_value is written only on success; on failure the error status is the whole answer.
  if (!Self(reference)->getNumberFormat(&text)) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  *static_cast<QdStringRef *>(r_value) = text;
}
void SetNumberFormat(QdExecContext *, void *reference, const void *value) {
  Self(reference)->setNumberFormat(InText(value));
}

void GetStartValue(QdExecContext *, void *reference, void *r_value) {
  PutText(r_value, Self(reference)->startValueText.get());
}
void SetStartValue(QdExecContext *ctx, void *reference, const void *value) {
  // False means the text is not a number; the range is then still as it was.
  if (!Self(reference)->setRangeEnd(false, InText(value)))
    ctx->throwError(kQdExecErrorScrollbarBadValue);
}

void GetEndValue(QdExecContext *, void *reference, void *r_value) {
  PutText(r_value, Self(reference)->endValueText.get());
}
void SetEndValue(QdExecContext *ctx, void *reference, const void *value) {
  if (!Self(reference)->setRangeEnd(true, InText(value)))
    ctx->throwError(kQdExecErrorScrollbarBadValue);
}

void GetShowValue(QdExecContext *, void *reference, void *r_value) {
  *static_cast<bool *>(r_value) = Self(reference)->getFlag(kQdScrollbarFlagShowValue);
}
void SetShowValue(QdExecContext *, void *reference, const void *value) {
  Self(reference)->setShowValue(*static_cast<const bool *>(value));
}

// Orientation is the one row without a setter, because layoutValueArea derives it from the
// rectangle and would overwrite a value set here.
const QdPropertyInfo kScrollbarRows[] = {
    Row(kQdPropertyIdStyle, kQdPropertyTypeEnum, GetStyle, SetStyle, &kStyleType),
    Row(kQdPropertyIdThumbsize, kQdPropertyTypeDouble, GetThumbSize, SetThumbSize),
    Row(kQdPropertyIdThumbposition, kQdPropertyTypeDouble, GetThumbPosition, SetThumbPosition),
    Row(kQdPropertyIdLineincrement, kQdPropertyTypeDouble, GetLineIncrement, SetLineIncrement),
    Row(kQdPropertyIdPageincrement, kQdPropertyTypeDouble, GetPageIncrement, SetPageIncrement),
    Row(kQdPropertyIdOrientation, kQdPropertyTypeEnum, GetOrientation, nullptr, &kOrientationType),
    Row(kQdPropertyIdNumberformat, kQdPropertyTypeString, GetNumberFormat, SetNumberFormat),
    Row(kQdPropertyIdStartvalue, kQdPropertyTypeString, GetStartValue, SetStartValue),
    Row(kQdPropertyIdEndvalue, kQdPropertyTypeString, GetEndValue, SetEndValue),
    Row(kQdPropertyIdShowvalue, kQdPropertyTypeBool, GetShowValue, SetShowValue),
};

}  // namespace

const QdPropertyTable *QdScrollbar::getPropertyTable() const {
  // Before the property library starts, objects answer as having no properties.
  const QdPropertyTable *parent = gObjectPropertyAccess->getControlTable();
  if (parent == nullptr) return nullptr;
  // Built once, on the first call that gets past the null test, and it keeps that parent from then
  // on. Building it before the test could fix a null parent in place for good.
  static const QdPropertyTable table = {parent, sizeof kScrollbarRows / sizeof kScrollbarRows[0],
                                        kScrollbarRows};
  return &table;
}

void QdScrollbar::markValuesChanged(bool redrawNow) {
  // save writes the four values only when this flag is set, so a setter that skipped this call
  // could lose its change in the stack file.
  changeFlag(true, kQdScrollbarFlagValuesSet);
  if (redrawNow && getOpenCount() != 0) {
    // Layout comes before the redraw because a new style, range end or number format can alter
    // barThickness.
    layoutValueArea();
    redraw();
  }
}

uint32_t QdScrollbar::getStyle() const {
  if (isScale()) return kQdScrollbarStyleScale;
  return isProgress() ? kQdScrollbarStyleProgress : kQdScrollbarStylePlain;
}

void QdScrollbar::setStyle(uint32_t style) {
  // Both bits are cleared first, so that at most one style is set afterwards; the plain style is
  // neither.
  changeFlag(false, kQdScrollbarFlagScale | kQdScrollbarFlagProgress);
  if (style == kQdScrollbarStyleScale) changeFlag(true, kQdScrollbarFlagScale);
  if (style == kQdScrollbarStyleProgress) changeFlag(true, kQdScrollbarFlagProgress);
  // Only a scale may show its value; setShowValue keeps the same rule from the other side.
  if (!isScale()) changeFlag(false, kQdScrollbarFlagShowValue);
  markValuesChanged(true);
}

void QdScrollbar::setThumbSize(double size) {
  if (size != thumbSize) {
    thumbSize = size;
    // The thumb is moved to its own position so that the new size is taken into account there. If
    // this returns false, the steps are left alone.
    if (!moveThumbAndNotify(thumbPosition, gNameScrollbarDrag)) return;
    pageIncrement = thumbSize;
    // A new size replaces both steps: size 16 gives a page step of 16 and a line step of 1. A
    // script that wants other steps has to set them after the size.
    lineIncrement = thumbSize * 0.0625;
  }
  markValuesChanged(true);
}

bool QdScrollbar::getThumbPositionProperty(double *r_value) const {
  QdAutoRef<QdStringRef> text;
  // The position is read as text and parsed back, so a script gets the number as formatted, which
  // can be rounded compared with thumbPosition.
  return createPositionText(&text) && QdTypeConvertStringToReal(text, r_value, false);
}

void QdScrollbar::setThumbPositionProperty(double value) {
  if (!moveThumbAndNotify(value, gNameScrollbarDrag)) return;
  markValuesChanged(true);
}

void QdScrollbar::setLineIncrement(double value) {
  // The step's sign follows the range, whatever sign the script passes: over 100 to 0, both 5 and
  // -5 are stored as -5. Equal ends also give the negative sign.
  lineIncrement = endValue > startValue ? fabs(value) : -fabs(value);
  markValuesChanged(true);
}

void QdScrollbar::setPageIncrement(double value) {
  pageIncrement = endValue > startValue ? fabs(value) : -fabs(value);
  markValuesChanged(true);
}

bool QdScrollbar::getNumberFormat(QdStringRef *r_text) const {
  return QdNumberFormatToString(formatWidth, formatTrailing, formatForced, r_text);
}

void QdScrollbar::setNumberFormat(QdStringRef text) {
  uint16_t width = 0, trailing = 0, forced = 0;
  QdNumberFormatParse(text, &width, &trailing, &forced);
  // The format is compared field by field, so a different text that parses to the same three
  // numbers causes no redraw, though the values are still marked as set.
  const bool changed = width != formatWidth || trailing != formatTrailing || forced != formatForced;
  if (changed) {
    formatWidth = width;
    formatTrailing = trailing;
    formatForced = forced;
    // The number format is stored in the range part of the record, so it is saved only with this
    // flag.
    changeFlag(true, kQdScrollbarFlagRangeSet);
  }
  markValuesChanged(changed);
}

bool QdScrollbar::setRangeEnd(bool end, QdStringRef text) {
  // Empty text for either end resets the range as a whole, not just that end.
  if (QdStringIsEmpty(text)) {
    resetRange();
    return true;
  }
  double number = 0;
  // Parsing goes into a local variable, so bad text returns before a field of the bar has changed.
  if (!QdTypeConvertStringToReal(text, &number, false)) return false;
  (end ? endValue : startValue) = number;
  // 0 to 65535 is the default range. With start 0, setting the end to 100 takes this branch, while
  // setting it to 65535 resets the range instead.
  if (startValue != 0 || endValue != 65535) {
    changeFlag(true, kQdScrollbarFlagRangeSet);
    QdStringRef copy = nullptr;
    // The text is kept beside the number because the getters return it as the script wrote it, and
    // layoutValueArea counts its characters.
    if (QdStringCopy(text, &copy))
      (end ? endValueText : startValueText) = QdAutoRef<QdStringRef>(copy);
  } else {
    resetRange();
  }
  // The new range may no longer hold the old position, so the thumb goes through the move again.
  // True is still returned when that stops, since the text itself was valid.
  if (!moveThumbAndNotify(thumbPosition, gNameScrollbarDrag)) return true;
  markValuesChanged(true);
  return true;
}

void QdScrollbar::setShowValue(bool on) {
  bool changed = changeFlag(on, kQdScrollbarFlagShowValue);
  // On a bar that is not a scale the flag is taken back at once, and changed is cleared because
  // nothing visible differs.
  if (!isScale() && getFlag(kQdScrollbarFlagShowValue)) {
    changeFlag(false, kQdScrollbarFlagShowValue);
    changed = false;
  }
  markValuesChanged(changed);
}
