// The keys the engine numbers (X11 key symbols plus a few virtual keys), the modifier state
// that input delivery keeps, and the folding of keys for accelerator matching. The objects'
// own key and mouse operations are QdObject's virtual input operations.
#pragma once

#include <stdint.h>

// The display gives keys in this numbering and modifiers in these bits.
enum : uint32_t {
  kQdKeyBackspace = 0xFF08,
  kQdKeyTab = 0xFF09,
  kQdKeyReturn = 0xFF0D,
  kQdKeyEscape = 0xFF1B,
  kQdKeyLeft = 0xFF51,
  kQdKeyUp = 0xFF52,
  kQdKeyRight = 0xFF53,
  kQdKeyDown = 0xFF54,
  kQdKeyInsert = 0xFF63,
  kQdKeyKeypadFirst = 0xFF80,
  kQdKeyKeypadEnter = 0xFF8D,
  kQdKeyKeypadLast = 0xFFBD,
  kQdKeyF1 = 0xFFBE,
  kQdKeyF35 = 0xFFE0,
  kQdKeyDelete = 0xFFFF,
  kQdKeyNativeBase = 0x1000000,
  kQdKeyVirtualCopy = 0x1004FF02,
  kQdKeyVirtualCut = 0x1004FF03,
  kQdKeyVirtualPaste = 0x1004FF04,
  kQdKeyVirtualUndo = 0x1004FF65,
  kQdKeyVirtualHelp = 0x1004FF6A,
};

// Bits of gModifierState.
enum : uint32_t {
  kQdModifierShift = 0x1,
  kQdModifierCommand = 0x2,  // the control key
  kQdModifierOption = 0x4,   // alt
};

extern uint32_t gModifierState;
// dragDelta: how far the pointer moves before a press counts as a drag (4).
extern uint32_t gDragDelta;
// The emacsKeyBindings property: control-C, V, X and Z then edit text instead of the clipboard.
extern bool gEmacsKeyBindings;

// Folds a key for accelerator matching: native-character keys and keys below 128 lower-case
// their upper-case letters; every other key is returned unchanged.
uint32_t QdKeyCodeToLower(uint32_t key);
