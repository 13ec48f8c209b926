// The field's two key maps and its function codes: what a key with the modifiers held means
// to a field (insert, delete, cut, copy, paste, undo, tab, return, cursor moves, scrolling,
// focus moves), decided before the field acts, so the tables stand apart from the field.
#pragma once

#include <stdint.h>

#include "engine/object/object.h"

// A key map row: the keysym and the function code with no modifier, with control, with alt
// and with both; a row with keysym 0 ends the map.
struct QdFieldKeyRow {
  uint32_t keysym;
  uint8_t codes[4];
};

extern const QdFieldKeyRow kQdFieldKeys[];
extern const QdFieldKeyRow kQdFieldEmacsKeys[];

// The field function codes 0-58.
enum QdFieldFunction : uint8_t {
  kQdFieldFunctionInsert = 0,
  kQdFieldFunctionDeleteCharBackward = 1,
  kQdFieldFunctionDeleteCodepointBackward = 2,
  kQdFieldFunctionDeleteWordBackward = 3,
  kQdFieldFunctionDeleteCharForward = 4,
  kQdFieldFunctionDeleteWordForward = 5,
  kQdFieldFunctionDeleteLineBackward = 6,
  kQdFieldFunctionDeleteNothing7 = 7,
  kQdFieldFunctionDeleteNothing8 = 8,
  kQdFieldFunctionDeleteParagraphForward = 9,
  kQdFieldFunctionHelp = 10,
  kQdFieldFunctionUndo = 11,
  kQdFieldFunctionCut = 12,
  kQdFieldFunctionIgnore = 13,
  kQdFieldFunctionCopy = 14,
  kQdFieldFunctionPaste = 15,
  kQdFieldFunctionTab = 16,
  kQdFieldFunctionFocusFirst = 17,
  kQdFieldFunctionFocusLast = 18,
  kQdFieldFunctionFocusNext = 19,
  kQdFieldFunctionFocusPrevious = 20,
  kQdFieldFunctionReturn = 21,
  kQdFieldFunctionReturnBeforeBreak = 22,
  kQdFieldFunctionCharLeft = 23,
  kQdFieldFunctionCharBackward = 24,
  kQdFieldFunctionWordLeft = 25,
  kQdFieldFunctionWordBackward = 26,
  kQdFieldFunctionParagraphStartOrPrevious = 27,
  kQdFieldFunctionCharRight = 28,
  kQdFieldFunctionCharForward = 29,
  kQdFieldFunctionWordRight = 30,
  kQdFieldFunctionWordForward = 31,
  kQdFieldFunctionParagraphEndOrNext = 32,
  kQdFieldFunctionLineUp = 33,
  kQdFieldFunctionLineDown = 34,
  kQdFieldFunctionPageUp = 35,
  kQdFieldFunctionPageDown = 36,
  kQdFieldFunctionListLineStart = 37,
  kQdFieldFunctionListLineEnd = 38,
  kQdFieldFunctionLineStart = 39,
  kQdFieldFunctionSentenceBackward = 40,
  kQdFieldFunctionParagraphStart = 41,
  kQdFieldFunctionTextStart = 42,
  kQdFieldFunctionLineEnd = 43,
  kQdFieldFunctionSentenceForward = 44,
  kQdFieldFunctionParagraphEnd = 45,
  kQdFieldFunctionTextEnd = 46,
  kQdFieldFunctionCenterCursor = 47,
  kQdFieldFunctionNoMove = 48,
  kQdFieldFunctionScrollUp = 49,
  kQdFieldFunctionScrollDown = 50,
  kQdFieldFunctionScrollRight = 51,
  kQdFieldFunctionScrollLeft = 52,
  kQdFieldFunctionScrollTop = 53,
  kQdFieldFunctionScrollPageUp = 54,
  kQdFieldFunctionScrollBottom = 55,
  kQdFieldFunctionScrollPageDown = 56,
  kQdFieldFunctionNothing = 57,
  kQdFieldFunctionSelectAll = 58,
};

// The wheel keys and keypad tab, beside the keys the object model numbers.
enum : uint32_t {
  kQdKeyWheelDown = 0xFF1C,
  kQdKeyWheelUp = 0xFF1D,
  kQdKeyWheelLeft = 0xFF1E,
  kQdKeyWheelRight = 0xFF1F,
  kQdKeyKeypadTab = 0xFF89,
};

// The code of the first row with the keysym in the column (0 none, 1 control, 2 alt, 3 both);
// 0 when no row has it.
uint8_t QdFieldKeyMapLookup(const QdFieldKeyRow *map, uint32_t keysym, uint32_t column);

// What a key means to a field: the function, or none (the key is not the field's to handle).
struct QdFieldKeyChoice {
  bool handled;
  uint8_t code;
};
// Shift with Insert pastes; otherwise the map for the modifiers' column. A key without a
// function while control or alt is held, and escape, are not the field's.
QdFieldKeyChoice QdFieldChooseFunction(uint32_t keysym, uint32_t modifiers, bool emacs);
// Whether the code edits the text, and so does nothing in a locked field.
bool QdFieldFunctionEdits(uint8_t code);
