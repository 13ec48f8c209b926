// Key codes and modifier bits. The engine's key codes are X11 key symbols, which GDK keyvals
// already are: printable characters by code point, above U+00FF as 0x01000000 plus the code
// point. The modifier word is shift 1, control 2, alt 4 and caps lock 128; AltGr counts as no
// modifier, so the characters it makes arrive plain.
#pragma once

#include <stdint.h>

enum : uint16_t {
  kQdModifierShift = 1,
  kQdModifierControl = 2,
  kQdModifierAlt = 4,
  kQdModifierCapsLock = 128,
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
  kQdKeyBackSpace = 0xFF08,
  kQdKeyTab = 0xFF09,
  kQdKeyReturn = 0xFF0D,
  kQdKeyPause = 0xFF13,
  kQdKeyEscape = 0xFF1B,
  kQdKeyWheelDown = 0xFF1C,
  kQdKeyWheelUp = 0xFF1D,
  kQdKeyWheelLeft = 0xFF1E,
  kQdKeyWheelRight = 0xFF1F,
  kQdKeyBreak = 0xFF6B,
  kQdKeyKeypadEnter = 0xFF8D,
  kQdKeyShiftL = 0xFFE1,
  kQdKeyShiftR = 0xFFE2,
  kQdKeyControlL = 0xFFE3,
  kQdKeyControlR = 0xFFE4,
  kQdKeyCapsLock = 0xFFE5,
  kQdKeyAltL = 0xFFE9,
  kQdKeyAltR = 0xFFEA,
  kQdKeyIsoLevel3Shift = 0xFE03,
  kQdKeyFullStop = 0x2E,
  kQdKeyUnicodeBase = 0x01000000,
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
