// Key codes and modifier bits. The engine's key codes are X11 key symbols, which GDK keyvals
// already are: printable characters by code point, above U+00FF as 0x01000000 plus the code
// point. The modifier word is shift 1, control 2, alt 4 and caps lock 128; AltGr counts as no
// modifier, so the characters it makes arrive plain.
#pragma once

#include <stdint.h>

enum : uint16_t {
  kQdUiModifierShift = 1,
  kQdUiModifierControl = 2,
  kQdUiModifierAlt = 4,
  kQdUiModifierCapsLock = 128,
};

// The GDK modifier bits this layer reads (GdkModifierType), so the pure code needs no GDK.
enum : uint32_t {
  kQdGdkShiftMask = 1u << 0,
  kQdGdkLockMask = 1u << 1,
  kQdGdkControlMask = 1u << 2,
  kQdGdkMod1Mask = 1u << 3,
  kQdGdkMod5Mask = 1u << 7,
};

// Key symbols the event procedure treats specially.
enum : uint32_t {
  kQdUiKeyBackSpace = 0xFF08,
  kQdUiKeyTab = 0xFF09,
  kQdUiKeyReturn = 0xFF0D,
  kQdUiKeyPause = 0xFF13,
  kQdUiKeyEscape = 0xFF1B,
  kQdUiKeyWheelDown = 0xFF1C,
  kQdUiKeyWheelUp = 0xFF1D,
  kQdUiKeyWheelLeft = 0xFF1E,
  kQdUiKeyWheelRight = 0xFF1F,
  kQdUiKeyBreak = 0xFF6B,
  kQdUiKeyKeypadEnter = 0xFF8D,
  kQdUiKeyShiftL = 0xFFE1,
  kQdUiKeyShiftR = 0xFFE2,
  kQdUiKeyControlL = 0xFFE3,
  kQdUiKeyControlR = 0xFFE4,
  kQdUiKeyCapsLock = 0xFFE5,
  kQdUiKeyAltL = 0xFFE9,
  kQdUiKeyAltR = 0xFFEA,
  kQdUiKeyIsoLevel3Shift = 0xFE03,
  kQdUiKeyFullStop = 0x2E,
  kQdUiKeyUnicodeBase = 0x01000000,
};

// The modifier word of a GDK state; with AltGr held, control and alt are taken out of it.
uint16_t QdUiModifiersFromGdkState(uint32_t state, bool altgr);
// The engine key code of a GDK keyval: a Unicode keyval above U+00FF stays 0x01000000 plus
// the code point, the Latin-1 and function keysyms stand as they are.
uint32_t QdUiKeyCodeFromKeyval(uint32_t keyval);
// The key code a typed character is delivered with: the key's own code for a control
// character, else the code point, plus 0x01000000 above U+00FF.
uint32_t QdUiCharacterKeyCode(uint32_t code_point, uint32_t key_code);
// A dead key (an accent waiting for its letter); the input method composes it.
bool QdUiKeyvalIsDead(uint32_t keyval);
// A modifier key by itself (shift, control, alt, caps lock, AltGr).
bool QdUiKeyvalIsModifier(uint32_t keyval);
