// The engine's 29 standard cursors (indices 0-28; arrow, 29, stands outside the table) and
// the system cursor each shows when no image of its id is found.
#pragma once

#include <stdint.h>

enum : uint32_t { kQdUiStandardCursorCount = 29 };

enum QdUiSystemCursor : uint8_t {
  kQdUiCursorNone,  // the pointer is hidden
  kQdUiCursorArrow,
  kQdUiCursorWait,
  kQdUiCursorCross,
  kQdUiCursorIBeam,
  kQdUiCursorHelp,
  kQdUiCursorSize,
};

// A record of the screen's cursor table: none hides the pointer; a system cursor; or a cursor
// the display device made from a picture, by the device's id for it.
struct QdUiCursor {
  enum Kind : uint8_t { kNone, kSystem, kImage } kind;
  uint32_t value;  // the QdUiSystemCursor of kSystem, the device's cursor of kImage
};

// The system cursor of a standard index; the arrow for any index past the table.
QdUiSystemCursor QdUiStandardCursor(uint32_t index);
// The cursor's name in the freedesktop cursor theme, as GDK takes it.
const char *QdUiSystemCursorName(QdUiSystemCursor cursor);
