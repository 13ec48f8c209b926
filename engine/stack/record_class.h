// The one-byte tags before every object record of a stack file, and the table of record
// classes that read and write them. The stack library registers its own classes (cards,
// groups); the libraries of the controls register theirs when they start, so that stacks and
// groups can read and write children of any kind without knowing them. A record of a kind no
// library has registered fails the load with a message that names the kind.
#pragma once

#include <cstdint>

#include "engine/object/object.h"
#include "engine/stack/stack_file_reader.h"
#include "engine/stream/stream.h"

enum : uint8_t {
  kQdObjectTagEnd = 0,
  kQdObjectTagStack = 3,
  kQdObjectTagCard = 4,
  kQdObjectTagGroup = 5,
  kQdObjectTagGroupEnd = 6,
  kQdObjectTagCardEntry = 7,
  kQdObjectTagButton = 8,
  kQdObjectTagField = 10,
  kQdObjectTagImage = 14,
  kQdObjectTagScrollbar = 15,
  kQdObjectTagMagnify = 16,
  kQdObjectTagColorPalette = 17,
  kQdObjectTagGraphic = 18,
  kQdObjectTagEps = 19,
  kQdObjectTagAudioClip = 20,
  kQdObjectTagVideoClip = 21,
  kQdObjectTagStackAlternate = 22,
  kQdObjectTagPlayer = 23,
  kQdObjectTagPropertySet = 24,
  kQdObjectTagStyledText = 25,
  kQdObjectTagWidget = 28,
};

struct QdRecordClass {
  uint8_t tag;
  QdChunkType chunkType;
  // A new object of the class, with no owner yet.
  QdObject *(*create)();
  // Reads the record after its tag.
  QdIoStatus (*load)(QdObject *object, QdFileHandle *stream, QdStackFileReader &reader);
  // Writes the record with its tag.
  QdIoStatus (*save)(QdObject *object, QdFileHandle *stream, uint32_t part, bool force,
                     uint32_t version);
};

// Makes sure the stack library's own classes (stacks, cards, groups) are registered.
void QdStackRegisterRecordClasses();
// Starts the stack library: its record classes and the services it gives the object model.
void QdStackLibraryInitialize();
// Answers what the object properties ask of stacks and cards (stack_property_services.cpp).
void QdStackInstallPropertyServices();
// Installs the stacks library's searches for the object parts of chunks.
void QdStackInstallChunkLookups();
// Registers a class for its tag and chunk type, replacing any earlier one.
void QdRecordClassRegister(const QdRecordClass &record_class);
const QdRecordClass *QdRecordClassForTag(uint8_t tag);
const QdRecordClass *QdRecordClassForObject(const QdObject *object);
// The class that makes objects of the chunk type, null when no library registered one.
const QdRecordClass *QdRecordClassForChunkType(QdChunkType type);
// A new control of the chunk type's class, with no owner yet, which the caller deletes; null
// when no library registered a class for the type or its class makes no control.
QdControl *QdRecordClassCreateControl(QdChunkType type);
// The kind of object a tag stands for ("button", "field" ...), null for a tag that is none.
const char *QdRecordTagKindName(uint8_t tag);
// True for the tags of controls (everything a card or group may hold).
bool QdRecordTagIsControl(uint8_t tag);

// Reads the record of a child after its tag: makes the object, gives it the parent and loads it.
// Null on failure; a tag without a registered class leaves the reader a message naming its
// kind, for the stack file reader to report.
QdIoStatus QdRecordLoadChild(uint8_t tag, QdObject *parent, QdFileHandle *stream,
                             QdStackFileReader &reader, QdObject **r_child);
// Writes any object's record through its class.
QdIoStatus QdRecordSave(QdObject *object, QdFileHandle *stream, uint32_t part, bool force,
                        uint32_t version);
