// What a stack's window shows besides its card: the title made from the stack's name, mode and
// card number, the cursor of the current tool, and the window opacity of a blend level. Pure,
// so the display layer applies them and tests read them without a window.
#pragma once

#include <stdint.h>

#include "foundation/foundation.h"

struct QdStackTitleInput {
  // The title property, null or empty when unset; the stack's name.
  QdStringRef title;
  QdStringRef name;
  uint32_t mode;
  bool editingAllowed;
  uint32_t cardCount;
  // The current card's number among the cards that pass the card filter.
  uint32_t cardNumber;
  // The short name of the group edited in place, or null.
  QdStringRef editedGroup;
  // Only the title, else the name, whatever the mode and card (installer mode).
  bool plain;
};

// The window title; false when memory runs out.
bool QdStackCreateWindowTitle(const QdStackTitleInput &input, QdStringRef *r_title);

// The standard cursor (an index into the display's 29) of a tool; browse and the tool that
// browses show `pressed` while a press holds the cursor, else the custom browse cursor when
// one is set (customBrowse), else the browse hand.
uint32_t QdStackToolCursor(uint32_t tool, bool pressed, bool customBrowse, uint32_t browseCursor);
// The cursor shown: the busy cursor while the engine is busy, else the cursor a script set
// (null when none is), else the tool's.
uint32_t QdStackShownCursor(bool busy, const uint32_t *scriptCursor, uint32_t toolCursor);
constexpr uint32_t kQdStandardCursorBusy = 14;

// The window's alpha for a blend level (0 opaque .. 100 transparent).
inline uint8_t QdStackWindowOpacity(uint32_t blendLevel) {
  const uint32_t opacity = blendLevel > 100 ? 0 : 100 - blendLevel;
  return uint8_t(opacity * 255 / 100);
}
