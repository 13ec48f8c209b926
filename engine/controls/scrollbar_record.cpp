// The scroll bar's stack-file record (tag 15): the control's record, then, when the values were
// set, the four values scaled to 0..65535 over the range, when the range was set its end texts
// and number format, big-endian, and the custom property sets.
#include <math.h>

#include "engine/controls/control_record.h"
#include "engine/controls/scrollbar.h"

namespace {

// A range end as the file keeps it: a text that is not wholly a number is 0.
double RangeNumber(QdStringRef text) {
  double number = 0;
  if (text == nullptr || QdStringIsEmpty(text) || !QdTypeConvertStringToReal(text, &number, false))
    return 0;
  return number;
}

}  // namespace

uint16_t QdScrollbarStoredValue(double value) {
  return uint16_t(QdControlsRecordBits(value));
}

// The order of writes is the file format and has to match load step by step, except for the tag,
// which load expects to have been read already. Each write is tried only while status is normal,
// so the first failure ends the output and is returned.
QdIoStatus QdScrollbar::save(QdFileHandle *stream, uint32_t part, uint32_t version) {
  const bool unicode = version >= kQdStackFileVersion7000;
  QdIoStatus status = QdIoWriteUInt8(kQdObjectTagScrollbar, stream);
  if (status == kQdIoStatusNormal)
    status = QdObjectRecordSave(this, stream, part, false, version, QdObjectRecordClassPart{});
  if (status == kQdIoStatusNormal && getFlag(kQdScrollbarFlagValuesSet)) {
    const double range = endValue - startValue;
    // Over 0 to 100 the factor is 655.35, so position 25 becomes 16383.75 before it is reduced to
    // 16 bits. A zero range gives factor 0 rather than a division by zero.
    const double factor = range != 0 ? 65535 / range : 0;
    // Only the position is measured from startValue; the size and steps are distances and are just
    // scaled.
    for (double value : {(thumbPosition - startValue) * factor, thumbSize * factor,
                         lineIncrement * factor, pageIncrement * factor})
      if (status == kQdIoStatusNormal)
        status = QdIoWriteInt16(int16_t(QdScrollbarStoredValue(value)), stream);
    // This block is nested in the values block, so the range flag alone writes nothing. load nests
    // its test the same way.
    if (status == kQdIoStatusNormal && getFlag(kQdScrollbarFlagRangeSet)) {
      for (QdStringRef text : {startValueText.get(), endValueText.get()})
        if (status == kQdIoStatusNormal)
          status = QdIoWriteString(text != nullptr ? text : kQdEmptyString, unicode, 2, stream);
      for (uint16_t word : {formatWidth, formatTrailing, formatForced})
        if (status == kQdIoStatusNormal) status = QdIoWriteInt16(int16_t(word), stream);
    }
  }
  if (status == kQdIoStatusNormal) status = savePropertySets(stream, version);
  return status;
}

QdIoStatus QdScrollbar::load(QdFileHandle *stream, QdStackFileReader &reader) {
  const uint32_t version = reader.version;
  const bool unicode = version >= kQdStackFileVersion7000;
  QdObjectRecordClassPart class_part;
  // The common record has to be loaded first: the flags tested below decide which bytes follow.
  QdIoStatus status = QdObjectRecordLoad(this, stream, reader, &class_part);
  if (status != kQdIoStatusNormal) return status;
  if (getFlag(kQdScrollbarFlagValuesSet)) {
    // The raw words are held back because the range needed to scale them comes later in the
    // stream.
    uint16_t raw[4] = {0, 0, 0, 0};
    for (uint16_t &word : raw) {
      status = QdIoReadUInt16(&word, stream);
      if (status != kQdIoStatusNormal) return status;
    }
    // Without a stored range the words are used unscaled, which matches the factor of 1 that save
    // gets from 0 to 65535.
    double factor = 1;
    if (getFlag(kQdScrollbarFlagRangeSet)) {
      for (bool end : {false, true}) {
        QdAutoRef<QdStringRef> read;
        status = QdIoReadString(&read, unicode, 2, reader.charsetMapped, stream);
        if (status != kQdIoStatusNormal) return status;
        (end ? endValueText : startValueText) = read;
      }
      startValue = RangeNumber(startValueText);
      endValue = RangeNumber(endValueText);
      // The inverse of the factor in save: over 0 to 100, a raw 32768 becomes about 50.0008.
      // Values can therefore return slightly changed, by a step of up to range / 65535.
      factor = (endValue - startValue) / 65535;
      for (uint16_t *word : {&formatWidth, &formatTrailing, &formatForced}) {
        status = QdIoReadUInt16(word, stream);
        if (status != kQdIoStatusNormal) return status;
      }
    }
    thumbPosition = startValue + raw[0] * factor;
    thumbSize = raw[1] * factor;
    lineIncrement = raw[2] * factor;
    pageIncrement = raw[3] * factor;
  }
  if (version <= 2000) {
    // Old files drew the focus border inside the rectangle.
    int32_t inset = getFlag(kQdObjectFlagTraversalOn) ? 2 : 0;
    // The two insets add up: a horizontal bar with both flags loses 6 on each side, so a width of
    // 100 becomes 88. Sizes too small for that become 0, as a negative result would wrap in
    // uint16_t.
    if (isHorizontal() && getFlag(kQdScrollbarFlagShowValue)) inset += 4;
    if (inset != 0)
      rect = {int16_t(rect.x + inset), int16_t(rect.y + inset),
              uint16_t(rect.width > 2 * inset ? rect.width - 2 * inset : 0),
              uint16_t(rect.height > 2 * inset ? rect.height - 2 * inset : 0)};
  }
  // The property sets close the record whether or not values were stored, just as save writes
  // them.
  return loadPropertySets(stream, version, reader.charsetMapped);
}

void QdScrollbarRegisterRecordClass() {
  QdControlsRegisterRecordClass<QdScrollbar>(kQdObjectTagScrollbar, kQdChunkTypeScrollbar);
}
