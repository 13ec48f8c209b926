// The EPS control's stack-file record (tag 19), big-endian after the control's record: the
// text, the prolog, the scales as fixed-point numbers, the angle and the box, the preview
// picture's own record (with its tag) when there is one, the pages, and the property sets.
#include <algorithm>

#include "engine/controls/clip_files.h"
#include "engine/controls/control_record.h"
#include "engine/controls/eps.h"

QdIoStatus QdEPS::save(QdFileHandle *stream, uint32_t part, uint32_t version) {
  QdIoStatus status = QdIoWriteUInt8(kQdObjectTagEps, stream);
  if (status == kQdIoStatusNormal)
    status = QdObjectRecordSave(this, stream, part, false, version, QdObjectRecordClassPart{});
  if (status == kQdIoStatusNormal) status = QdClipWriteCountedBytes(text, stream);
  if (status == kQdIoStatusNormal)
    status = QdIoWriteCString(prolog.data(), uint32_t(prolog.size()), 2, true, stream);
  if (status == kQdIoStatusNormal) status = QdIoWriteInt32(QdControlsFixedFromReal(xScale), stream);
  if (status == kQdIoStatusNormal && getFlag(kQdEpsFlagSeparateScales))
    status = QdIoWriteInt32(QdControlsFixedFromReal(yScale), stream);
  for (int16_t word : {angle, boxX, boxY})
    if (status == kQdIoStatusNormal) status = QdIoWriteInt16(word, stream);
  for (uint16_t word : {boxWidth, boxHeight})
    if (status == kQdIoStatusNormal) status = QdIoWriteUInt16(word, stream);
  // The preview goes with the tag of its own record, so that it reads back through its class.
  if (status == kQdIoStatusNormal && getFlag(kQdEpsFlagPreview) && preview != nullptr)
    status = QdRecordSave(preview, stream, part, false, version);
  const uint16_t pages = uint16_t(std::min<size_t>(pageOffsets.size(), UINT16_MAX));
  if (status == kQdIoStatusNormal) status = QdIoWriteUInt16(currentPage, stream);
  if (status == kQdIoStatusNormal) status = QdIoWriteUInt16(pages, stream);
  for (uint16_t i = 0; i < pages && status == kQdIoStatusNormal; ++i)
    status = QdIoWriteUInt32(pageOffsets[i], stream);
  if (status == kQdIoStatusNormal) status = savePropertySets(stream, version);
  return status;
}

QdIoStatus QdEPS::load(QdFileHandle *stream, QdStackFileReader &reader) {
  QdObjectRecordClassPart class_part;
  QdIoStatus status = QdObjectRecordLoad(this, stream, reader, &class_part);
  if (status == kQdIoStatusNormal) status = QdClipReadCountedBytes(stream, &text);
  if (status != kQdIoStatusNormal) return status;
  char *chars = nullptr;
  uint32_t length = 0;
  status = QdIoReadCString(&chars, &length, 2, true, reader.charsetMapped, stream);
  if (status != kQdIoStatusNormal) return status;
  prolog.assign(chars != nullptr ? chars : "", chars != nullptr ? length : 0);
  QdMemoryDeallocate(chars);
  int32_t fixed = 0;
  status = QdIoReadInt32(&fixed, stream);
  if (status != kQdIoStatusNormal) return status;
  xScale = yScale = fixed / kQdControlsFixedOne;
  if (getFlag(kQdEpsFlagSeparateScales)) {
    status = QdIoReadInt32(&fixed, stream);
    if (status != kQdIoStatusNormal) return status;
    yScale = fixed / kQdControlsFixedOne;
  }
  for (int16_t *word : {&angle, &boxX, &boxY}) {
    status = QdIoReadInt16(word, stream);
    if (status != kQdIoStatusNormal) return status;
  }
  for (uint16_t *word : {&boxWidth, &boxHeight}) {
    status = QdIoReadUInt16(word, stream);
    if (status != kQdIoStatusNormal) return status;
  }
  if (getFlag(kQdEpsFlagPreview)) {
    // A preview record begins with its tag; one of another kind ends the read as corrupted.
    uint8_t tag = 0;
    status = QdIoReadUInt8(&tag, stream);
    if (status != kQdIoStatusNormal) return status;
    if (tag != kQdObjectTagImage) return kQdIoStatusError;
    QdObject *picture = nullptr;
    status = QdRecordLoadChild(tag, this, stream, reader, &picture);
    if (status != kQdIoStatusNormal) return status;
    delete preview;
    preview = picture;
  }
  if (reader.version > 1300) {
    uint16_t pages = 0;
    status = QdIoReadUInt16(&currentPage, stream);
    if (status == kQdIoStatusNormal) status = QdIoReadUInt16(&pages, stream);
    if (status != kQdIoStatusNormal) return status;
    // Each offset takes four bytes of what is left.
    const uint64_t at = QdOsTell(stream), end = QdOsGetFileSize(stream);
    if (at > end || uint64_t(pages) * 4 > end - at) return kQdIoStatusError;
    pageOffsets.assign(pages, 0);
    for (uint32_t &offset : pageOffsets) {
      status = QdIoReadUInt32(&offset, stream);
      if (status != kQdIoStatusNormal) return status;
    }
  }
  return loadPropertySets(stream, reader.version, reader.charsetMapped);
}

void QdEpsRegisterRecordClass() {
  QdControlsRegisterRecordClass<QdEPS>(kQdObjectTagEps, kQdChunkTypeEps);
}
