// The record an edited object hands to the undo list: what the last editing operation did to
// it, so that undoing can reverse it and undoing again can redo it.
#pragma once

#include <stdint.h>

#include "graphics/graphics.h"

class QdObject;

// The kinds of undo record that controls make; fields and cards record others.
enum : uint32_t {
  kQdUndoMove = 0,      // first, second: the move's dx and dy
  kQdUndoResize = 1,    // rectangle: the rectangle before the change
  kQdUndoDelete = 2,    // first: the layer the control had on its card
  kQdUndoUndelete = 3,  // the deletion was undone; undoing again deletes
  // Field edits.
  kQdUndoFieldDelete = 4,  // index, paragraphs: the deleted text
  kQdUndoFieldStyle = 5,
  kQdUndoFieldTyping = 6,  // index, length; paragraphs: the selection typing replaced
  kQdUndoFieldMove = 7,    // index (new place), secondIndex (old place), length
};

struct QdUndoRecord {
  // Fields keep their text edits in a record of their own kind that derives from this one.
  virtual ~QdUndoRecord() = default;
  uint32_t kind = 0;
  int16_t first = 0;
  int16_t second = 0;
  QdRectangle rectangle = {0, 0, 0, 0};
  QdObject *objects = nullptr;  // ring, owned, for kinds 4-7
  // Field edits (kinds 4-7): the code-unit index of the change, a move's old index, the length
  // of what typing or a move put there, and the paragraphs the change removed (a ring the
  // field frees in freeUndo).
  int32_t index = 0;
  int32_t secondIndex = 0;
  int32_t length = 0;
  void *paragraphs = nullptr;
};
