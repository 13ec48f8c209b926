// What the field's editing keeps beside the field: its undo records for text edits and the
// input-method composition state of the active field.
#pragma once

#include <stdint.h>

#include "engine/object/object.h"

class QdParagraph;
class QdParagraphOwner;

// Kinds of field undo records.
enum : uint32_t {
  kQdFieldUndoDeleted = 4,    // text deleted by a key; undoing puts it back
  kQdFieldUndoUndeleted = 5,  // a deletion that was undone; undoing deletes again
  kQdFieldUndoTyped = 6,      // typed text, with the text it replaced
  kQdFieldUndoMoved = 7,      // text moved by dragging
};

// A text edit: field-wide indices, whether a paragraph break was deleted, the length of what
// was typed or moved, and the text saved for putting back (a ring of paragraphs, owned).
struct QdFieldUndoRecord : QdUndoRecord {
  ~QdFieldUndoRecord() override;
  int32_t index = 0;
  int32_t secondIndex = 0;
  bool breakRemoved = false;
  int32_t length = 0;
  QdParagraph *paragraphs = nullptr;
};

// Deletes every paragraph of the ring.
void QdFieldDeleteParagraphRing(QdParagraph **io_ring);
// Makes the owner the field of every paragraph of the ring; a ring it was given last time
// with nothing changed since is not walked again.
void QdFieldClaimRing(QdParagraphOwner *owner, QdParagraph *ring);
// The characters of a ring: the lengths with one per break between them.
int32_t QdFieldGetRingLength(const QdParagraph *ring);

// Gives a composition to the active field of the stack: preedit text replaces the earlier
// preedit, an empty one ends the composition, the result is typed.
void QdFieldCompose(QdObject *stack, bool result, QdStringRef text, uint32_t cursor);

class QdCard;
class QdField;
// The current card of the field's stack, or null.
QdCard *QdFieldGetCurrentCard(QdField *field);

// Composition state; only the active field composes.
extern bool gComposing;
extern int32_t gCompositionStart;
extern int32_t gCompositionLength;
extern int32_t gCompositionCursor;
extern int32_t gCompositionHiliteStart;
extern int32_t gCompositionHiliteLength;
