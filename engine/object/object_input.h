// The keys the engine numbers (X11 key symbols plus a few virtual keys), the modifier state
// that input delivery keeps, and the folding of keys for accelerator matching. The objects'
// own key and mouse operations are QdObject's virtual input operations.
#pragma once

#include <stdint.h>

// Tab, return, escape, keypad enter and the shift bit are the platform's key codes.
#include "platform/linux-ui/linux_ui.h"

enum : uint32_t {
  kQdKeyBackspace = 0xFF08,
  kQdKeyLeft = 0xFF51,
  kQdKeyUp = 0xFF52,
  kQdKeyRight = 0xFF53,
  kQdKeyDown = 0xFF54,
  kQdKeyInsert = 0xFF63,
  kQdKeyKeypadFirst = 0xFF80,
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

// Bits of gModifierState, beside kQdModifierShift.
enum : uint32_t {
  kQdModifierCommand = 0x2,  // the control key
  kQdModifierOption = 0x4,   // alt
};

extern uint32_t gModifierState;
// The emacsKeyBindings property: control-C, V, X and Z then edit text instead of the clipboard.
extern bool gEmacsKeyBindings;

// Folds a key for accelerator matching: native-character keys and keys below 128 lower-case
// their upper-case letters; every other key is returned unchanged.
uint32_t QdKeyCodeToLower(uint32_t key);
