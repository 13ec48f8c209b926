// The graphic's stack-file record (tag 18): the control's record with the graphic's part of the
// extended attributes (miter limit, gradients, margins), then angle and line size, the style's
// own fields and points, the dashes, the label and the custom property sets, big-endian.
#include <string.h>

#include "engine/controls/control_record.h"
#include "engine/controls/graphic.h"
#include "foundation/api/byte_order.h"

namespace {

// Files before this version always have a dash block for the point styles and no arrow sizes.
constexpr uint32_t kFileVersion1400 = 1400;

// Each bit says that one block is present in the class part's body. The blocks carry no tags of
// their own, so the body has to be written and read in the order of these bits. A changed miter
// limit plus changed margins gives 0x9 and a body of 4 + 8 = 12 bytes.
enum : uint32_t {
  kPartMiterLimit = 0x1,
  kPartFillGradient = 0x2,
  kPartStrokeGradient = 0x4,
  kPartMargins = 0x8,
};

// Counts and points read from the file: each count is checked against the bytes left before
// anything is allocated for it.
QdIoStatus ReadPoints(QdFileHandle *stream, std::vector<QdPoint> *r_points) {
  uint16_t count = 0;
  QdIoStatus status = QdIoReadUInt16(&count, stream);
  if (status != kQdIoStatusNormal) return status;
  // A point takes four bytes, so a count of 300 needs 1200 bytes left in the stream; with 1199 the
  // load fails here, before the resize.
  if (uint64_t(count) * 4 > QdOsGetRemaining(stream)) return kQdIoStatusError;
  r_points->resize(count);
  for (QdPoint &p : *r_points) {
    status = QdIoReadInt16(&p.x, stream);
    if (status == kQdIoStatusNormal) status = QdIoReadInt16(&p.y, stream);
    if (status != kQdIoStatusNormal) return status;
  }
  return kQdIoStatusNormal;
}

// Shifts the points by offset on their way out and leaves the list itself as it was. With an
// offset of {10, 5}, the point (100, 50) is written as (110, 55).
QdIoStatus WritePoints(QdFileHandle *stream, const std::vector<QdPoint> &list, QdPoint offset) {
  QdIoStatus status = QdIoWriteUInt16(uint16_t(list.size()), stream);
  for (size_t i = 0; i < list.size() && i < kQdGraphicMaxPoints && status == kQdIoStatusNormal;
       ++i) {
    QdPoint p = list[i];
    // A break is marked by the value of x alone, so it must be written unshifted or it would read
    // back as an ordinary point.
    if (p.x != kQdPointBreak) p = {int16_t(p.x + offset.x), int16_t(p.y + offset.y)};
    status = QdIoWriteInt16(p.x, stream);
    if (status == kQdIoStatusNormal) status = QdIoWriteInt16(p.y, stream);
  }
  return status;
}

}  // namespace

// Fills r_bytes with the blocks that differ from their defaults and returns their bits. Zero means
// nothing needs storing, and save() then asks for no extended record on the graphic's account.
uint32_t QdGraphic::buildExtendedPart(std::vector<uint8_t> *r_bytes) const {
  r_bytes->clear();
  uint32_t part = 0;
  // A limit of 10 is left out of the body. Loading leaves miterLimit alone when the bit is
  // missing, so the graphic must already hold 10 by then.
  if (miterLimit != 10) {
    part |= kPartMiterLimit;
    uint32_t bits;
    memcpy(&bits, &miterLimit, 4);
    // Sizes the body from its start, which works only because this block comes first.
    r_bytes->resize(4);
    QdWriteBE32(r_bytes->data(), bits);
  }
  if (fillGradient) {
    part |= kPartFillGradient;
    fillGradient->save(r_bytes);
  }
  if (strokeGradient) {
    part |= kPartStrokeGradient;
    strokeGradient->save(r_bytes);
  }
  // One margin that differs from the default causes the four to be written, in this order, which
  // loadExtendedPart() repeats.
  const int16_t margins[4] = {leftMargin, topMargin, rightMargin, bottomMargin};
  bool default_margins = true;
  for (int16_t m : margins) default_margins = default_margins && m == kQdControlDefaultMargin;
  if (!default_margins) {
    part |= kPartMargins;
    const size_t at = r_bytes->size();
    r_bytes->resize(at + 8);
    for (int i = 0; i < 4; ++i) QdWriteBE16(r_bytes->data() + at + 2 * i, uint16_t(margins[i]));
  }
  return part;
}

// Reads the blocks named by part in the order buildExtendedPart() wrote them, with at as the
// running offset. For part 0x9 the miter limit takes bytes 0 to 3 and the margins bytes 4 to 11.
// Returns false when a block is cut short; blocks read before that stay applied.
bool QdGraphic::loadExtendedPart(uint32_t part, const std::vector<uint8_t> &bytes) {
  size_t at = 0;
  const uint8_t *data = bytes.data();
  if ((part & kPartMiterLimit) != 0) {
    if (bytes.size() < 4) return false;
    const uint32_t bits = QdReadBE32(data);
    memcpy(&miterLimit, &bits, 4);
    at = 4;
  }
  for (uint32_t role : {0u, 1u}) {
    if ((part & (role == 0 ? kPartFillGradient : kPartStrokeGradient)) == 0) continue;
    // The default gradient is made from rect, so the control's record has to be loaded first. It
    // goes into its slot only after its own load succeeds, which keeps a half-read gradient out of
    // the graphic.
    std::unique_ptr<QdGraphicGradient> gradient = QdGradientFillCreateDefault(rect);
    if (!gradient->load(data, bytes.size(), &at)) return false;
    gradientSlot(role) = std::move(gradient);
  }
  if ((part & kPartMargins) != 0) {
    // The subtraction is unsigned, so at must not lie past the end of the bytes.
    if (bytes.size() - at < 8) return false;
    leftMargin = int16_t(QdReadBE16(data + at));
    topMargin = int16_t(QdReadBE16(data + at + 2));
    rightMargin = int16_t(QdReadBE16(data + at + 4));
    bottomMargin = int16_t(QdReadBE16(data + at + 6));
  }
  // Bytes past what is known are skipped.
  return true;
}

// Brings the label flag and the Unicode font flag in line with the label text. An empty label
// counts as none, and clears both.
void QdGraphic::syncLabelFlags() {
  QdStringRef text = label.get();
  const bool has_label = text != nullptr && !QdStringIsEmpty(text);
  setFlag(has_label, kQdGraphicFlagHasLabel);
  if (has_label && !QdStringCanBeNative(text))
    fontFlags |= kQdFontFlagNeedsUnicode;
  else
    fontFlags &= ~kQdFontFlagNeedsUnicode;
}

QdIoStatus QdGraphic::save(QdFileHandle *stream, uint32_t part, uint32_t version) {
  // Has to come before the control's record is written: load() relies on the flags from that
  // record to know whether a label follows and how it is encoded.
  syncLabelFlags();
  QdStringRef text = label.get();
  const bool has_label = getFlag(kQdGraphicFlagHasLabel);

  QdObjectRecordClassPart class_part;
  class_part.rawBody = true;
  class_part.tag = buildExtendedPart(&class_part.body);
  QdIoStatus status = QdIoWriteUInt8(kQdObjectTagGraphic, stream);
  if (status != kQdIoStatusNormal) return status;
  const bool old_antialiased = getFlag(kQdGraphicFlagAntialiased);
  // The flag is cleared just for the write to an older version, then put back before status is
  // looked at, so that a failed save leaves the graphic unchanged too.
  if (version < kQdStackFileVersion2700) setFlag(false, kQdGraphicFlagAntialiased);
  status = QdObjectRecordSave(this, stream, part, class_part.tag != 0, version, class_part);
  setFlag(old_antialiased, kQdGraphicFlagAntialiased);
  if (status == kQdIoStatusNormal) status = QdIoWriteUInt16(angle, stream);
  if (status == kQdIoStatusNormal) status = QdIoWriteUInt16(lineSize, stream);
  if (status != kQdIoStatusNormal) return status;
  // The style decides which fields follow, with no marker in the stream, so these cases must match
  // those in load() field for field.
  switch (getStyle()) {
    case kQdGraphicStyleRoundRect:
      status = QdIoWriteUInt16(roundRadius, stream);
      break;
    case kQdGraphicStyleRegular:
      status = QdIoWriteUInt16(polySides, stream);
      break;
    case kQdGraphicStyleOval:
      status = QdIoWriteUInt16(startAngle, stream);
      if (status == kQdIoStatusNormal) status = QdIoWriteUInt16(arcAngle, stream);
      break;
    case kQdGraphicStylePolygon:
      status = QdIoWriteUInt16(markerLineSize, stream);
      // Marker points are written without gSaveOffset; only the graphic's own points are shifted
      // by it.
      if (status == kQdIoStatusNormal) status = WritePoints(stream, markerPoints, {0, 0});
      // A polygon is stored as its marker fields followed by what a curve or line stores, hence
      // the fall through. The status tests below keep a failed marker write from being followed by
      // more output.
      [[fallthrough]];
    case kQdGraphicStyleCurve:
    case kQdGraphicStyleLine:
      if (status == kQdIoStatusNormal) status = QdIoWriteUInt16(arrowSize, stream);
      if (status == kQdIoStatusNormal) status = WritePoints(stream, points, gSaveOffset);
      break;
    default:
      break;
  }
  if (status == kQdIoStatusNormal && getFlag(kQdGraphicFlagHasDashes)) {
    status = QdIoWriteUInt16(uint16_t(dashes.size()), stream);
    for (size_t i = 0; i < dashes.size() && status == kQdIoStatusNormal; ++i)
      status = QdIoWriteUInt8(dashes[i], stream);
  }
  if (status == kQdIoStatusNormal && has_label) {
    // From 7000 on the label is written without regard to fontFlags. Before that the Unicode flag
    // set by syncLabelFlags() picks the encoding.
    status = version >= kQdStackFileVersion7000
                 ? QdIoWriteString(text, true, 2, stream)
                 : QdIoWriteStringWithEncoding(text, (fontFlags & kQdFontFlagNeedsUnicode) != 0, 2,
                                               stream);
  }
  if (status == kQdIoStatusNormal) status = savePropertySets(stream, version);
  return status;
}

QdIoStatus QdGraphic::load(QdFileHandle *stream, QdStackFileReader &reader) {
  const uint32_t version = reader.version;
  QdObjectRecordClassPart class_part;
  class_part.rawBody = true;
  QdIoStatus status = QdObjectRecordLoad(this, stream, reader, &class_part);
  if (status != kQdIoStatusNormal) return status;
  // Runs after the record's load, which supplies both the class part and the rectangle the
  // gradients start from.
  if (!loadExtendedPart(class_part.tag, class_part.body)) return kQdIoStatusError;
  if (version < kQdStackFileVersion2700) setFlag(false, kQdGraphicFlagAntialiased);
  // Must be settled before the label is read, as the flag picks the encoding of labels in versions
  // before 7000.
  if ((fontFlags & kQdFontFlagUnicodeEntry) != 0) fontFlags |= kQdFontFlagNeedsUnicode;
  status = QdIoReadUInt16(&angle, stream);
  if (status == kQdIoStatusNormal) status = QdIoReadUInt16(&lineSize, stream);
  if (status != kQdIoStatusNormal) return status;
  switch (getStyle()) {
    case kQdGraphicStyleRoundRect:
      status = QdIoReadUInt16(&roundRadius, stream);
      break;
    case kQdGraphicStyleRegular:
      status = QdIoReadUInt16(&polySides, stream);
      break;
    case kQdGraphicStyleOval:
      status = QdIoReadUInt16(&startAngle, stream);
      if (status == kQdIoStatusNormal) status = QdIoReadUInt16(&arcAngle, stream);
      break;
    case kQdGraphicStylePolygon:
      status = QdIoReadUInt16(&markerLineSize, stream);
      if (status == kQdIoStatusNormal) status = ReadPoints(stream, &markerPoints);
      [[fallthrough]];
    case kQdGraphicStyleCurve:
    case kQdGraphicStyleLine:
      if (status == kQdIoStatusNormal) status = QdIoReadUInt16(&arrowSize, stream);
      if (status == kQdIoStatusNormal) status = ReadPoints(stream, &points);
      if (version <= kFileVersion1400) arrowSize = 3;
      break;
    default:
      break;
  }
  if (status != kQdIoStatusNormal) return status;
  // In the older files the block is there whether or not the flag is set, so it has to be read or
  // the label would start at the wrong byte.
  const bool dash_block =
      (isPointStyle() && version < kFileVersion1400) || getFlag(kQdGraphicFlagHasDashes);
  if (dash_block) {
    uint16_t count = 0;
    status = QdIoReadUInt16(&count, stream);
    if (status != kQdIoStatusNormal) return status;
    // Each dash is one byte, so the count itself is the number of bytes needed.
    if (count > QdOsGetRemaining(stream)) return kQdIoStatusError;
    dashes.resize(count);
    bool any = false;
    for (uint8_t &dash : dashes) {
      status = QdIoReadUInt8(&dash, stream);
      if (status != kQdIoStatusNormal) return status;
      any = any || dash != 0;
    }
    if (count != 0) setFlag(true, kQdGraphicFlagHasDashes);
    // A pattern with no length above zero, such as {0, 0}, or an empty one is dropped and its flag
    // cleared, while {4, 0} is kept.
    if (!any) {
      dashes.clear();
      setFlag(false, kQdGraphicFlagHasDashes);
    }
  }
  if (getFlag(kQdGraphicFlagHasLabel)) {
    QdStringRef read = nullptr;
    status = version >= kQdStackFileVersion7000
                 ? QdIoReadString(&read, true, 2, false, stream)
                 : QdIoReadStringWithEncoding(&read, (fontFlags & kQdFontFlagNeedsUnicode) != 0, 2,
                                              reader.charsetMapped, stream);
    if (status != kQdIoStatusNormal) return status;
    // The label is replaced only once the string has been read in full.
    label = QdAutoRef<QdStringRef>(read);
  }
  return loadPropertySets(stream, version, reader.charsetMapped);
}
