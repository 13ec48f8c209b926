// Object blobs: record framing, the version copies of an object, and the writer and reader of
// whole blobs.
#include "engine/stack/object_blob.h"

#include <utility>

#include "engine/stack/logical_font_table.h"
#include "engine/stack/object_record.h"
#include "engine/stack/record_class.h"
#include "engine/stack/stack_file_header.h"
#include "engine/stack/stack_object.h"
#include "engine/stack/stack_mode.h"
#include "engine/stream/stream.h"

// Cuts a blob into its records without reading their contents. The records point into the given
// bytes, which must outlive them. The result is set only when the whole blob splits; an empty blob
// succeeds with no records.
bool QdObjectBlobSplit(const uint8_t *bytes, uint64_t length,
                       std::vector<QdObjectBlobRecord> *r_records) {
  std::vector<QdObjectBlobRecord> records;
  uint64_t offset = 0;
  while (offset < length) {
    // The offset is below the length here, so the subtraction cannot wrap.
    if (length - offset < kQdObjectBlobRecordHeaderSize) return false;
    const uint8_t *header = bytes + offset;
    uint32_t version;
    if (!QdStackFileParseVersionTag(header, &version) || version < kQdStackFileVersion2700 ||
        version > kQdStackFileVersionNewest)
      return false;
    // The body length follows the eight-byte version tag, high byte first: 0, 0, 1, 2 is 258. The
    // casts come before the shifts so that a high byte of 128 or more does not overflow a signed
    // int.
    uint32_t body = (uint32_t(header[8]) << 24) | (uint32_t(header[9]) << 16) |
                    (uint32_t(header[10]) << 8) | header[11];
    offset += kQdObjectBlobRecordHeaderSize;
    // Compared with what is left, not by adding to the offset, so a huge length cannot slip past
    // the end.
    if (body > length - offset) return false;
    records.push_back(QdObjectBlobRecord{version, bytes + offset, body});
    offset += body;
  }
  *r_records = std::move(records);
  return true;
}

// Writes the version tag and a zero length, as the body's size is not known yet. The position
// returned is the first byte of the body, which QdObjectBlobEndRecord needs to fill the length in.
QdIoStatus QdObjectBlobBeginRecord(QdFileHandle *handle, uint32_t version, uint64_t *r_body_start) {
  uint32_t size;
  const uint8_t *header = QdStackFileMakeHeader(version, &size);
  // The reader expects the length at byte 8, so a header of another size would shift everything
  // after it.
  if (size != 8) return kQdIoStatusError;
  QdIoStatus status = QdIoWriteBytes(header, 1, size, handle);
  if (status == kQdIoStatusNormal) status = QdIoWriteUInt32(0, handle);
  if (status == kQdIoStatusNormal) *r_body_start = QdOsTell(handle);
  return status;
}

QdIoStatus QdObjectBlobEndRecord(QdFileHandle *handle, uint64_t body_start) {
  uint64_t end = QdOsTell(handle);
  if (end < body_start || end - body_start > UINT32_MAX) return kQdIoStatusError;
  uint32_t length = uint32_t(end - body_start);
  // High byte first, as QdObjectBlobSplit reads it: 300 becomes 0, 0, 1, 44.
  uint8_t bytes[4] = {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8),
                      uint8_t(length)};
  // The length field is the four bytes just before the body.
  return QdOsWriteAt(body_start - 4, bytes, 4, handle) == kQdOsStatusNormal ? kQdIoStatusNormal
                                                                            : kQdIoStatusError;
}

namespace {

// Stacks come from the mode, under either of their two tags; other objects come from their record
// class. Null means the tag is unknown or its class cannot create an object.
QdObject *CreateForTag(uint8_t tag) {
  if (tag == kQdObjectTagStack || tag == kQdObjectTagStackAlternate) return QdModeCreateStack();
  const QdRecordClass *record_class = QdRecordClassForTag(tag);
  return record_class != nullptr && record_class->create != nullptr ? record_class->create()
                                                                    : nullptr;
}

// The card a copy pasted into the destination lands on: the destination itself when it is a
// card, else the current card of the destination's stack; 0 when there is none, and for a
// copy that is itself a card.
uint32_t PasteCardId(QdObject *destination, QdObject *copy) {
  if (destination == nullptr || copy->getChunkType() == kQdChunkTypeCard) return 0;
  if (destination->getChunkType() == kQdChunkTypeCard) return destination->id;
  QdStack *stack = QdObjectFindStack(destination);
  return stack != nullptr && stack->currentCard != nullptr ? stack->currentCard->id : 0;
}

}  // namespace

bool QdCardDataRekeyVisitor::onField(QdObject *field) {
  QdControl *control = field->asControl();
  // Shared text is not kept per card, so only unshared fields are bound to the new card.
  if (control != nullptr && !field->getFlag(kQdFieldFlagSharedText))
    control->rekeyCardData(cardId_);
  return true;
}

bool QdCardDataRekeyVisitor::onButton(QdObject *button) {
  QdControl *control = button->asControl();
  if (control != nullptr && !button->getFlag(kQdButtonFlagSharedHilite))
    control->rekeyCardData(cardId_);
  return true;
}

QdObjectBlobWriter::QdObjectBlobWriter(bool keepOldFormats)
    : handle_(QdMemoryFileHandleCreate()), keepOldFormats_(keepOldFormats) {}

QdObjectBlobWriter::~QdObjectBlobWriter() {
  QdOsCloseFile(handle_);
}

void QdObjectBlobWriter::writeObject(QdObject *object, uint32_t part) {
  gSaveOffset = QdPoint{0, 0};
  // The old form needs both the writer's setting and an object that no feature ties to a format
  // newer than 7000.
  bool old = keepOldFormats_ && object->computeMinimumFileVersion() <= kQdStackFileVersion7000;
  uint64_t body_start = 0;
  // The record's tag tells the reader what to expect: 2700 announces three copies in a row, 8100 a
  // single one.
  QdIoStatus status = QdObjectBlobBeginRecord(
      handle_, old ? kQdStackFileVersion2700 : kQdStackFileVersion8100, &body_start);
  if (old) {
    // Every copy must be written whole: a reader takes the newest copy that reads.
    for (uint32_t version :
         {kQdStackFileVersion2700, kQdStackFileVersion5500, kQdStackFileVersion7000})
      if (status == kQdIoStatusNormal)
        status = QdObjectBlobWriteVersion(handle_, version, object, part);
  } else if (status == kQdIoStatusNormal) {
    status = QdObjectBlobWriteVersion(handle_, kQdStackFileVersion8100, object, part);
  }
  if (status == kQdIoStatusNormal) status = QdObjectBlobEndRecord(handle_, body_start);
  // Done on failure too, so the names collected for this object are not held until the next save.
  QdLogicalFontTableClear();
  // Nothing here resets the flag, so one failed object spoils the whole blob.
  if (status != kQdIoStatusNormal) failed_ = true;
}

bool QdObjectBlobWriter::takeData(QdDataRef *r_data) {
  void *bytes = nullptr;
  uint64_t size = 0;
  // The writer gives up its handle here, so the data can be taken only once, after the last object
  // is written.
  QdFileHandle *handle = std::exchange(handle_, nullptr);
  if (!QdOsTakeFileBuffer(handle, &bytes, &size)) return false;
  if (size > UINT32_MAX ||
      !QdDataCreateWithBytesAndRelease(static_cast<uint8_t *>(bytes), uint32_t(size), r_data)) {
    // Reached when the size does not fit 32 bits or the data cannot be made; on success the data
    // owns the buffer instead.
    QdMemoryDeallocate(bytes);
    return false;
  }
  return true;
}

QdIoStatus QdObjectBlobWriteVersion(QdFileHandle *handle, uint32_t version, QdObject *object,
                                    uint32_t part) {
  // This byte is the character set flag that QdObjectBlobReadVersion reads first.
  QdIoStatus status = QdIoWriteUInt8(0, handle);
  // Must run before the record is saved, as records refer to fonts by their index in this table.
  // It is rebuilt for each version copy.
  QdLogicalFontTableBuild(object, part);
  if (status == kQdIoStatusNormal) status = QdLogicalFontTableSave(handle, version);
  if (status == kQdIoStatusNormal) status = QdRecordSave(object, handle, part, false, version);
  if (status == kQdIoStatusNormal && object->getChunkType() == kQdChunkTypeCard)
    status = static_cast<QdCard *>(object)->saveControls(handle, version, part);
  // The closing zero lets the reader notice a copy it has read out of step.
  if (status == kQdIoStatusNormal) status = QdIoWriteUInt8(0, handle);
  return status;
}

bool QdObjectBlobReadVersion(QdFileHandle *handle, uint32_t version, QdObject *destination,
                             QdObject **r_object) {
  uint8_t charset, tag, end;
  if (QdIoReadUInt8(&charset, handle) != kQdIoStatusNormal) return false;
  QdStackFileReader reader(version, charset != 0);
  // The tag is read only if the fonts loaded, and used below only if both reads succeeded.
  bool ok = reader.fonts.load(handle, version, reader.charsetMapped) == kQdIoStatusNormal &&
            QdIoReadUInt8(&tag, handle) == kQdIoStatusNormal;
  QdObject *object = ok ? CreateForTag(tag) : nullptr;
  if (object == nullptr) return false;
  object->parent = destination;
  QdIoStatus status;
  if (object->getChunkType() == kQdChunkTypeStack) {
    // A stack's record is followed by its substacks' records, as its writer puts them.
    QdStack *stack = static_cast<QdStack *>(object);
    status = stack->loadStackRecord(handle, reader, kQdObjectTagStack);
    if (status == kQdIoStatusNormal) {
      // Runs between the stack's own record and its substacks, once its controls are loaded.
      stack->markSharedGroups();
      status = stack->loadSubstacks(handle, reader);
    }
  } else
    status = QdRecordClassForTag(tag)->load(object, handle, reader);
  if (status == kQdIoStatusNormal && object->getChunkType() == kQdChunkTypeCard)
    status = static_cast<QdCard *>(object)->loadControls(handle, reader);
  if (status == kQdIoStatusNormal) status = QdIoReadUInt8(&end, handle);
  // A copy that reads without error but does not end in zero is refused as well, and the half-made
  // object is freed.
  if (status != kQdIoStatusNormal || end != 0) {
    delete object;
    return false;
  }
  // A stack keeps its own cards, and its controls' records name them: binding every record to
  // one card would give all its cards the same text.
  if (object->getChunkType() != kQdChunkTypeStack) {
    // With no card to land on the id is 0, and the data is still rekeyed to that. A copied card
    // always gets 0.
    QdCardDataRekeyVisitor rekey(PasteCardId(destination, object));
    object->visit(kQdVisitRecurse, 0, &rekey);
  }
  *r_object = object;
  return true;
}

bool QdObjectBlobReadObjects(QdDataRef blob, QdObject *destination,
                             std::vector<QdObject *> *r_objects) {
  std::vector<QdObjectBlobRecord> records;
  std::vector<QdObject *> objects;
  if (!QdObjectBlobSplit(QdDataGetBytePtr(blob), QdDataGetLength(blob), &records) ||
      records.empty())
    return false;
  for (const QdObjectBlobRecord &record : records) {
    QdFileHandle *handle = QdMemoryFileHandleCreateWithBuffer(record.body, record.length);
    QdObject *object = nullptr;
    bool ok = QdObjectBlobReadVersion(handle, record.version, destination, &object);
    // Only a record tagged 2700 holds further copies. They are read from the same handle, each
    // starting where the last one ended.
    if (ok && record.version == kQdStackFileVersion2700) {
      // The newer copies follow; the newest that reads wins.
      for (uint32_t version : {kQdStackFileVersion5500, kQdStackFileVersion7000}) {
        QdObject *newer = nullptr;
        // After a failed copy the position can no longer be relied on, so the search stops and the
        // last good object stays: if 7000 fails, the 5500 one is kept.
        if (!QdObjectBlobReadVersion(handle, version, destination, &newer)) break;
        delete object;
        object = newer;
      }
    }
    QdOsCloseFile(handle);
    if (!ok) {
      // The result is all or nothing: one unreadable record frees the objects already made.
      for (QdObject *read : objects) delete read;
      return false;
    }
    objects.push_back(object);
  }
  *r_objects = std::move(objects);
  return true;
}

bool QdObjectSerializeToData(QdObject *object, uint32_t part, QdDataRef *r_data) {
  // Without the old formats the blob is one record with a single 8100 copy.
  QdObjectBlobWriter writer(false);
  writer.writeObject(object, part);
  return !writer.hasFailed() && writer.takeData(r_data);
}
