// The standard cursor table.
#include "platform/linux-ui/cursor_table.h"

namespace {

// Turns a standard cursor index into a system cursor, and a system cursor into its theme name.
constexpr QdUiSystemCursor A = kQdUiCursorArrow, W = kQdUiCursorWait, C = kQdUiCursorCross;
// The position is the engine's index, so order matters; an entry missing at the end would become
// zero, the hidden pointer.
const QdUiSystemCursor kStandardCursors[kQdUiStandardCursorCount] = {
    kQdUiCursorNone,
    A,
    A,
    A,
    A,
    A,
    W,
    C,
    A,
    kQdUiCursorIBeam,
    A,
    A,
    A,
    C,
    W,
    kQdUiCursorHelp,
    W,
    W,
    W,
    W,
    W,
    W,
    W,
    W,
    A,
    A,
    A,
    kQdUiCursorSize,
    kQdUiCursorSize,
};

}  // namespace

QdUiSystemCursor QdUiStandardCursor(uint32_t index) {
  return index < kQdUiStandardCursorCount ? kStandardCursors[index] : kQdUiCursorArrow;
}

const char *QdUiSystemCursorName(QdUiSystemCursor cursor) {
  switch (cursor) {
    case kQdUiCursorNone:
      return "none";
    case kQdUiCursorWait:
      return "wait";
    case kQdUiCursorCross:
      return "crosshair";
    case kQdUiCursorIBeam:
      return "text";
    case kQdUiCursorHelp:
      return "help";
    case kQdUiCursorSize:
      return "move";
    // The arrow, like a value outside the enum, ends at "default".
    case kQdUiCursorArrow:
      break;
  }
  return "default";
}
