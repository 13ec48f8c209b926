// Menu texts: one item a line, parsed into item records that a builder receives. Leading tabs
// give the submenu depth, "(" disables an item, "!" marks set check and radio states, "&"
// picks the mnemonic, "/" starts the accelerator, "|" the tag, and doubled characters or "\"
// escape the marks. Also the key names accelerators and the acceleratorKey property use.
#pragma once

#include <stdint.h>

#include "engine/object/object.h"

// Bits of QdMenuItem::flags.
enum : uint8_t {
  kQdMenuItemDisabled = 0x1,
  kQdMenuItemRadio = 0x2,
  kQdMenuItemChecked = 0x4,
};

// One parsed line.
struct QdMenuItem {
  uint32_t depth = 0;
  QdAutoRef<QdStringRef> label;
  uint8_t flags = 0;
  uint32_t acceleratorKey = 0;
  // The key's name when it was given by name, else empty.
  QdAutoRef<QdStringRef> acceleratorName;
  // 0x1 shift, 0x2 command (control), 0x4 option (alt).
  uint8_t acceleratorModifiers = 0;
  uint32_t mnemonic = 0;
  // The text after the last "|", else the label.
  QdAutoRef<QdStringRef> tag;
  uint8_t menuMode = 0;
};

// What receives the items of a parse: begin, then one addItem a line, then end with whether
// any item had a tag.
class QdMenuBuilder {
 public:
  virtual ~QdMenuBuilder() = default;
  virtual void begin() {}
  virtual void addItem(const QdMenuItem &item) = 0;
  virtual void end(bool anyTag) {}
};

void QdMenuStringParse(QdStringRef text, QdMenuBuilder *builder, uint8_t menuMode);

// The key code of a key name (caseless), 0 for none; the first name of a code, null for none.
uint32_t QdKeyNameToCode(QdStringRef name);
const char *QdKeyCodeToName(uint32_t code);

// Menu-item edits on a button's text at the line starting at `start`: disable puts "(" there,
// enable takes it away, hilite turns an "n" or "u" mark into "c" or "r", unhilite back.
enum QdMenuItemEdit : uint8_t {
  kQdMenuItemDisable,
  kQdMenuItemEnable,
  kQdMenuItemHilite,
  kQdMenuItemUnhilite,
};
// The edited text in r_text; false when the edit changes nothing (r_text untouched).
bool QdMenuItemEditText(QdStringRef text, uint32_t start, QdMenuItemEdit edit, QdStringRef *r_text);
