// Key symbols to engine key codes and GDK states to the modifier word.
#include "platform/linux-ui/key_codes.h"

uint16_t QdUiModifiersFromGdkState(uint32_t state, bool altgr) {
  uint16_t modifiers = 0;
  if ((state & kQdGdkShiftMask) != 0) modifiers |= kQdUiModifierShift;
  if ((state & kQdGdkControlMask) != 0) modifiers |= kQdUiModifierControl;
  if ((state & kQdGdkMod1Mask) != 0) modifiers |= kQdUiModifierAlt;
  if ((state & kQdGdkLockMask) != 0) modifiers |= kQdUiModifierCapsLock;
  // AltGr makes plain characters.
  if (altgr) modifiers &= uint16_t(~(kQdUiModifierControl | kQdUiModifierAlt));
  return modifiers;
}

uint32_t QdUiKeyCodeFromKeyval(uint32_t keyval) {
  // Unicode keyvals of Latin-1 characters are their keysyms.
  if (keyval >= kQdUiKeyUnicodeBase && keyval <= kQdUiKeyUnicodeBase + 0xFF)
    return keyval - kQdUiKeyUnicodeBase;
  // Shift+Tab is still Tab, with shift in the modifiers.
  if (keyval == 0xFE20) return kQdUiKeyTab;
  return keyval;
}

uint32_t QdUiCharacterKeyCode(uint32_t code_point, uint32_t key_code) {
  if (code_point < 0x20 || (code_point >= 0x7F && code_point < 0xA0)) return key_code;
  return code_point > 0xFF ? kQdUiKeyUnicodeBase + code_point : code_point;
}

bool QdUiKeyvalIsDead(uint32_t keyval) {
  return keyval >= 0xFE50 && keyval <= 0xFE8F;
}

bool QdUiKeyvalIsModifier(uint32_t keyval) {
  return (keyval >= kQdUiKeyShiftL && keyval <= 0xFFEE) || keyval == kQdUiKeyIsoLevel3Shift;
}
