// Cards: a card shows controls that its stack owns, naming them in its object list by id, from
// the bottom layer (the list's head) to the top; the entries find their controls lazily.
#pragma once

#include <cstdint>

#include "engine/object/object.h"
#include "engine/stack/stream/stack_file_io.h"

class QdCard;
class QdStack;

// One entry of a card's object list.
class QdCardObjectEntry : public QdListNode {
 public:
  uint32_t controlId = 0;
  QdObjectHandle control;  // cached; found by id when empty
  QdCard *card = nullptr;
};

// Persistent flag bits of cards.
enum : uint32_t {
  kQdCardFlagCantDelete = 0x4000,
  kQdCardFlagMarked = 0x8000,
  kQdCardFlagDontSearch = 0x10000,
};

class QdCard : public QdObject {
 public:
  // A new card has no border: flags 0x940.
  QdCard() { flags &= ~kQdObjectFlagShowBorder; }
  ~QdCard() override;
  // A copy naming the same controls by id (card_copy.cpp), no handle cached; the blob
  // controls of a detached card are not copied.
  QdCard(const QdCard &source);

  QdChunkType getChunkType() const override { return kQdChunkTypeCard; }
  const char *getTypeName() const override { return "card"; }
  const QdPropertyTable *getPropertyTable() const override;

  QdStack *getStackObject() const;
  // Appends an entry for the control id at the top layer.
  QdCardObjectEntry *appendEntry(uint32_t controlId);
  QdCardObjectEntry *findEntry(uint32_t controlId) const;
  bool containsControl(uint32_t controlId) const { return findEntry(controlId) != nullptr; }
  // The entry's control, looked up among the stack's controls by id and cached.
  QdObject *resolveEntry(QdCardObjectEntry *entry) const;
  uint32_t countEntries() const;
  void setMark(bool on) { setFlag(on, kQdCardFlagMarked); }
  bool isMarked() const { return getFlag(kQdCardFlagMarked); }
  // Whether the card counts under a card filter: marked cards only, and showing a background
  // (0: any).
  bool matchesFilter(uint32_t backgroundId, bool markedOnly) const;
  // The card's first background (a group with background behaviour), else null.
  QdObject *getFirstBackground() const;

  // Open and close messages to the card's groups; false as soon as one fails. Backgrounds that
  // the other card (may be null) also shows are left out: they stay open across the change.
  bool sendOpenBackgrounds(bool pre, const QdCard *otherCard);
  bool sendCloseBackgrounds(const QdCard *otherCard);
  bool sendOpenControls(bool pre);
  bool sendCloseControls();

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
