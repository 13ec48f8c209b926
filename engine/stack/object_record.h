// The record every object begins with in a stack file or blob: identity, flags, text font,
// script, colours, patterns, rectangle, the look fields and the extended-attribute block, in
// the form of each file version. The custom property sets each class writes after its own
// record are the object model's (QdObject::savePropertySets). Each class's record writer calls
// QdObjectRecordSave first, passing the tag of its own part of the extended attributes; its reader
// calls QdObjectRecordLoad and gets that tag back.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/object/object.h"
#include "engine/stack/stack_file_reader.h"
#include "engine/stream/stream.h"

// Added to every rectangle written, so that the contents of a scrolled group are stored
// unscrolled.
extern QdPoint gSaveOffset;

// The tag word a class writes as its own part of the extended attributes, and the tag its
// reader found (0 when the record had no block). A class may keep one u32 before its tag word
// (leadingWord, read only when the block has the four bytes) and a u32 of data as the body of
// its tag (dataLength 4; read when the tag's bit 0 is set and its length holds it).
// A class whose part is more than that writes and reads it itself through the two hooks: the
// writer puts the whole part, the reader takes it and lowers x_length by what it read.
struct QdObjectRecordClassPart {
  uint32_t tag = 0;
  bool leadingWord = false;
  uint32_t leading = 0;
  uint32_t dataLength = 0;
  uint32_t data = 0;
  // A class whose part is a run of bytes of its own sets rawBody: the bytes are written as the
  // tag's body, and read back whole (bounded by the block) in place of the u32.
  bool rawBody = false;
  std::vector<uint8_t> body;
  // A class whose part has a form of its own writes and reads it through these.
  void *context = nullptr;
  QdIoStatus (*write)(void *context, QdObjectOutputStream &out, uint32_t version) = nullptr;
  QdIoStatus (*read)(void *context, QdObjectInputStream &in, uint32_t version,
                     int64_t *x_length) = nullptr;
};

QdIoStatus QdObjectRecordSave(QdObject *object, QdFileHandle *stream, uint32_t part, bool extended,
                              uint32_t version, QdObjectRecordClassPart classPart);
// Reads the record at the reader's version. A stack's font index is left in the reader, since
// the stack's table follows its record. The class part's leadingWord is read as the caller set
// it; the rest of it is filled from the block.
QdIoStatus QdObjectRecordLoad(QdObject *object, QdFileHandle *stream, QdStackFileReader &reader,
                              QdObjectRecordClassPart *r_class_part);

// The object's effective text font, size and style: its own where it sets them, else its
// owners', else the default "Helvetica", plain, 14 points.
void QdObjectGetFontAttributes(QdObject *object, QdNameRef *r_name, uint16_t *r_style,
                               uint16_t *r_size);
// Whether the object carries text-attribute information the record must keep.
bool QdObjectHasFontInformation(QdObject *object);
// The index of the object's font in the table of the save under way.
uint32_t QdObjectGetFontIndex(QdObject *object);
void QdObjectSetFontFromIndex(QdObject *object, const QdLogicalFontTable &fonts, uint32_t index);
// Sets the object's own text font, style and size (null name: the default) and marks them own.
bool QdObjectSetOwnFont(QdObject *object, QdNameRef name, uint16_t style, uint16_t size);
