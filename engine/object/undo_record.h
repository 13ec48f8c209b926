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
};

struct QdUndoRecord {
  // Fields keep their text edits in a record of their own kind that derives from this one.
  virtual ~QdUndoRecord() = default;
  uint32_t kind = 0;
  int16_t first = 0;
  int16_t second = 0;
  QdRectangle rectangle = {0, 0, 0, 0};
  QdObject *objects = nullptr;  // ring, owned, for kinds 4-7
};
