// Object blobs, the byte form of objects outside a stack file: records back to back, each an
// 8-byte version header, a 32-bit body length and the body holding one or more version copies
// of one object. Each copy holds the object exactly as a stack file would, with the logical
// font table in front.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/object/object.h"
#include "engine/stream/stream.h"

// The bytes before a record's body: the header and the body length.
constexpr uint32_t kQdObjectBlobRecordHeaderSize = 12;

struct QdObjectBlobRecord {
  uint32_t version;
  const uint8_t *body;
  uint32_t length;
};

// Splits a blob into its records. False, with no records, when any record's header is not a
// version from 2700 to 8100 or its length runs past the blob's end.
bool QdObjectBlobSplit(const uint8_t *bytes, uint64_t length,
                       std::vector<QdObjectBlobRecord> *r_records);
// Writes a record's header for the version with a placeholder length; r_body_start is where
// the body begins.
QdIoStatus QdObjectBlobBeginRecord(QdFileHandle *handle, uint32_t version, uint64_t *r_body_start);
// Writes the length of the body written since QdObjectBlobBeginRecord over its placeholder.
QdIoStatus QdObjectBlobEndRecord(QdFileHandle *handle, uint64_t body_start);

// Writes objects into a blob: one record per object, with three version copies (2700, 5500
// and 7000) when old formats are kept and the object can be held by them, else one copy for
// the newest version.
class QdObjectBlobWriter {
 public:
  explicit QdObjectBlobWriter(bool keepOldFormats);
  ~QdObjectBlobWriter();
  QdObjectBlobWriter(const QdObjectBlobWriter &) = delete;
  QdObjectBlobWriter &operator=(const QdObjectBlobWriter &) = delete;

  void writeObject(QdObject *object, uint32_t part);
  bool hasFailed() const { return failed_; }
  // The bytes written so far as a data value.
  bool takeData(QdDataRef *r_data);

 private:
  QdFileHandle *handle_;
  bool failed_ = false;
  bool keepOldFormats_;
};

QdIoStatus QdObjectBlobWriteVersion(QdFileHandle *handle, uint32_t version, QdObject *object,
                                    uint32_t part);
// Reads one version copy and makes its object (owned by the caller, with the destination as
// owner).
bool QdObjectBlobReadVersion(QdFileHandle *handle, uint32_t version, QdObject *destination,
                             QdObject **r_object);
// Every object of a blob, in order; false with none when the blob is empty or any record
// cannot be read.
bool QdObjectBlobReadObjects(QdDataRef blob, QdObject *destination,
                             std::vector<QdObject *> *r_objects);
bool QdObjectSerializeToData(QdObject *object, uint32_t part, QdDataRef *r_data);

// Flag bits of the controls whose per-card records a pasted copy keeps as they are: one text
// for every card, one hilite for every card.
enum : uint32_t {
  kQdFieldFlagSharedText = 0x100000,
  kQdButtonFlagSharedHilite = 0x10000,
};

// Binds the per-card records of the fields and buttons inside a copy read from a blob to the
// card it is pasted on; fields with shared text and buttons with a shared hilite keep theirs.
class QdCardDataRekeyVisitor : public QdObjectVisitor {
 public:
  explicit QdCardDataRekeyVisitor(uint32_t cardId) : cardId_(cardId) {}
  bool onField(QdObject *field) override;
  bool onButton(QdObject *button) override;

 private:
  uint32_t cardId_;
};
