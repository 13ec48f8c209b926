// Cards: a card shows controls that its stack owns, naming them in its object list by id, from
// the bottom layer (the list's head) to the top; the entries find their controls lazily.
#pragma once

#include <cstdint>

#include "engine/object/object.h"
#include "engine/stack/stack_file_io.h"

class QdCard;
class QdStack;

// One entry of a card's object list.
class QdCardObjectEntry : public QdListNode {
 public:
  uint32_t controlId = 0;
  QdObjectHandle control;  // cached; found by id when empty
  QdCard *card = nullptr;
};

class QdCard : public QdObject {
 public:
  QdCard() = default;
  ~QdCard() override;

  QdChunkType getChunkType() const override { return kQdChunkTypeCard; }
  const char *getTypeName() const override { return "card"; }

  QdStack *getStackObject() const;
  // Appends an entry for the control id at the top layer.
  QdCardObjectEntry *appendEntry(uint32_t controlId);
  QdCardObjectEntry *findEntry(uint32_t controlId) const;
  bool containsControl(uint32_t controlId) const { return findEntry(controlId) != nullptr; }
  // The entry's control, looked up among the stack's controls by id and cached.
  QdObject *resolveEntry(QdCardObjectEntry *entry) const;
  uint32_t countEntries() const;

  QdIoStatus save(QdFileHandle *stream, uint32_t part, bool force, uint32_t version);
  QdIoStatus load(QdFileHandle *stream, uint32_t version);
  // In an object blob a card is followed by the records of its controls, in layer order.
  QdIoStatus saveControls(QdFileHandle *stream, uint32_t version, uint32_t part);
  QdIoStatus loadControls(QdFileHandle *stream, uint32_t version);

  QdCardObjectEntry *objects = nullptr;  // ring, owned
  // The controls a card read from a blob brought with it, owned until they are pasted into a
  // stack; empty for cards of a stack.
  QdObject *blobControls = nullptr;
};
