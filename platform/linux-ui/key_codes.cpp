// Key symbols to engine key codes and GDK states to the modifier word.
#include "platform/linux-ui/key_codes.h"

uint16_t QdUiModifiersFromGdkState(uint32_t state, bool altgr) {
  uint16_t modifiers = 0;
  if ((state & kQdGdkShiftMask) != 0) modifiers |= kQdModifierShift;
  if ((state & kQdGdkControlMask) != 0) modifiers |= kQdModifierControl;
  if ((state & kQdGdkMod1Mask) != 0) modifiers |= kQdModifierAlt;
  if ((state & kQdGdkLockMask) != 0) modifiers |= kQdModifierCapsLock;
  // AltGr makes plain characters.
  if (altgr) modifiers &= uint16_t(~(kQdModifierControl | kQdModifierAlt));
  return modifiers;
}

uint32_t QdUiKeyCodeFromKeyval(uint32_t keyval) {
  // Unicode keyvals of Latin-1 characters are their keysyms.
  if (keyval >= kQdKeyUnicodeBase && keyval <= kQdKeyUnicodeBase + 0xFF)
    return keyval - kQdKeyUnicodeBase;
  // Shift+Tab is still Tab, with shift in the modifiers.
  if (keyval == 0xFE20) return kQdKeyTab;
  return keyval;
}

uint32_t QdUiCharacterKeyCode(uint32_t code_point, uint32_t key_code) {
  if (code_point < 0x20 || (code_point >= 0x7F && code_point < 0xA0)) return key_code;
  return code_point > 0xFF ? kQdKeyUnicodeBase + code_point : code_point;
}

bool QdUiKeyvalIsDead(uint32_t keyval) {
  return keyval >= 0xFE50 && keyval <= 0xFE8F;
}

bool QdUiKeyvalIsModifier(uint32_t keyval) {
  return (keyval >= kQdKeyShiftL && keyval <= 0xFFEE) || keyval == kQdKeyIsoLevel3Shift;
}
