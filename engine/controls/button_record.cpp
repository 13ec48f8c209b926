// The button's stack-file record (tag 8): the object record, then the icons, label, label
// width, margins, menu name, text, family and menu fields and the accelerator, the custom
// property sets, and one tag-9 record per card hilite. The hover icon and the icon gravity
// travel in the object record's extended block. All integers are big-endian.
#include <algorithm>

#include "engine/controls/button.h"

namespace {

// Marks each card hilite entry that trails the button record. load tells these entries from the
// next record by this byte alone, so save must write it ahead of every entry.
constexpr uint8_t kCardHiliteTag = 9;

QdObject *CreateButton() {
  return new QdButton;
}

// The cast is unchecked, so the object must be a QdButton. QdButtonRegisterRecordClass pairs this
// function with CreateButton, which makes one.
QdIoStatus LoadButton(QdObject *object, QdFileHandle *stream, QdStackFileReader &reader) {
  return static_cast<QdButton *>(object)->load(stream, reader);
}

QdIoStatus SaveButton(QdObject *object, QdFileHandle *stream, uint32_t part, bool force,
                      uint32_t version) {
  return static_cast<QdButton *>(object)->save(stream, part, force, version);
}

// The menu mode as stored: the modes above 5 are kept one lower.
uint8_t StoredMenuMode(uint8_t mode) {
  // Mode 8 is stored as 7, and MenuModeFromStored(7) gives 8 again. The two functions must change
  // together.
  return mode > 5 ? uint8_t(mode - 1) : mode;
}

// A stored mode back to the mode; a byte that names none gives a new button's mode.
uint8_t MenuModeFromStored(uint8_t stored) {
  switch (stored) {
    case 1:
      return kQdButtonMenuTabbed;
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
      return uint8_t(stored + 1);
    default:
      return kQdButtonMenuNone;
  }
}

// Null and empty count alike, so a button with an empty text gets no text field in its record.
bool StringIsSet(const QdAutoRef<QdStringRef> &string) {
  return string.get() != nullptr && !QdStringIsEmpty(string.get());
}

}  // namespace

// Writes the fields in the order load reads them. Optional fields carry no marker of their own:
// the flags in the object record tell load which ones are present, so a field's condition here
// must match the one in load. Each write runs only while status is normal, so the first failure
// skips the rest and is returned.
QdIoStatus QdButton::save(QdFileHandle *stream, uint32_t part, bool force, uint32_t version) {
  // Comes first because the text flag worked out below must describe the text that is written.
  syncComboText();
  const bool margins_default = leftMargin == kQdControlDefaultMargin && rightMargin == leftMargin &&
                               topMargin == leftMargin && bottomMargin == leftMargin;
  // These three flags are brought up to date before QdObjectRecordSave, since load takes them from
  // the object record to decide whether to read margins, icons and text.
  setFlag(margins_default, kQdButtonFlagDefaultMargins);
  setFlag(icons != nullptr, kQdButtonFlagHasIcons);
  setFlag(StringIsSet(text), kQdButtonFlagHasText);
  const uint32_t hover = getIconId(kQdButtonIconHover);
  QdObjectRecordClassPart class_part;
  class_part.leadingWord = true;
  // Hover is not among the five icon ids written below; it travels only here, with 0 standing for
  // no hover icon.
  class_part.leading = hover;
  if (iconGravity != 0) {
    class_part.tag = 1;
    class_part.dataLength = 4;
    class_part.data = iconGravity;
  }
  const bool utf8 = version >= kQdStackFileVersion7000;
  const bool utf16 = (fontFlags & kQdFontFlagNeedsUnicode) != 0;
  auto write_string = [&](QdStringRef string) {
    // A null string is written as an empty one, so that the field still takes its place and the
    // reader stays in step.
    if (string == nullptr) string = kQdEmptyString;
    return utf8 ? QdIoWriteString(string, true, 2, stream)
                : QdIoWriteStringWithEncoding(string, utf16, 2, stream);
  };

  QdIoStatus status = QdIoWriteUInt8(kQdObjectTagButton, stream);
  // Hover icon or gravity alone is enough to turn force on, even when the caller passed false.
  if (status == kQdIoStatusNormal)
    status = QdObjectRecordSave(this, stream, part, force || iconGravity != 0 || hover != 0,
                                version, class_part);
  if (status == kQdIoStatusNormal && icons != nullptr)
    for (uint32_t index : {kQdButtonIconArmed, kQdButtonIconDisabled, kQdButtonIconHilited,
                           kQdButtonIconNormal, kQdButtonIconVisited})
      if (status == kQdIoStatusNormal) status = QdIoWriteUInt32(icons->ids[index], stream);
  if (status == kQdIoStatusNormal && getFlag(kQdButtonFlagLabelSet))
    status = write_string(label.get());
  // The width goes out as the same 16 bits read as signed: 40000 is written as -25536, and load's
  // cast to uint16_t gives 40000 back.
  if (status == kQdIoStatusNormal && getFlag(kQdButtonFlagLabelWidthSet))
    status = QdIoWriteInt16(int16_t(labelWidth), stream);
  if (status == kQdIoStatusNormal && !margins_default)
    for (int16_t margin : {leftMargin, rightMargin, topMargin, bottomMargin})
      if (status == kQdIoStatusNormal) status = QdIoWriteInt16(margin, stream);
  if (status == kQdIoStatusNormal)
    status =
        QdIoWriteName(menuName.get() != nullptr ? menuName.get() : kQdEmptyName, utf8, 2, stream);
  if (status == kQdIoStatusNormal && getFlag(kQdButtonFlagHasText))
    status = write_string(text.get());
  // Two values share one byte: family 3 with mouse button 1 is stored as 0x31. Only the low four
  // bits of each are kept, so a value above 15 does not survive.
  if (status == kQdIoStatusNormal)
    status = QdIoWriteUInt8(uint8_t(((family & 0xF) << 4) | (menuMouseButton & 0xF)), stream);
  if (status == kQdIoStatusNormal) status = QdIoWriteUInt8(StoredMenuMode(menuMode), stream);
  // load repeats this test with values it has already read, which is why the mode, menu name and
  // text flag all come earlier in the record. A difference between the two tests would shift all
  // later fields by two bytes.
  if (status == kQdIoStatusNormal &&
      (menuMode == kQdButtonMenuTabbed || menuMode == kQdButtonMenuOption) &&
      (getFlag(kQdButtonFlagHasText) ||
       (menuName.get() != nullptr && !QdNameIsEmpty(menuName.get()))))
    status = QdIoWriteUInt16(menuHistory, stream);
  if (status == kQdIoStatusNormal && getFlag(kQdButtonFlagMenuLinesSet))
    status = QdIoWriteUInt16(menuLines, stream);
  if (status == kQdIoStatusNormal) status = write_string(acceleratorText.get());
  if (status == kQdIoStatusNormal) status = QdIoWriteUInt16(acceleratorKey, stream);
  if (status == kQdIoStatusNormal) status = QdIoWriteUInt8(acceleratorModifiers, stream);
  if (status == kQdIoStatusNormal) status = QdIoWriteUInt8(mnemonic, stream);
  if (status == kQdIoStatusNormal) status = savePropertySets(stream, version);

  // The hilites by card: for one card's part only that card's, under id 0.
  auto write_entry = [&](uint32_t card_id, bool hilite) {
    // An entry is six bytes: the tag, a four-byte card id and one byte for the hilite.
    QdIoStatus s = QdIoWriteUInt8(kCardHiliteTag, stream);
    if (s == kQdIoStatusNormal) s = QdIoWriteUInt32(card_id, stream);
    if (s == kQdIoStatusNormal) s = QdIoWriteUInt8(hilite ? 1 : 0, stream);
    return s;
  };
  if (part != 0) {
    // With a shared hilite, a single card's part gets no entry; the whole-button branch below
    // writes the entries without looking at this flag.
    if (!getFlag(kQdButtonFlagSharedHilite)) {
      auto found = std::find_if(cardData.begin(), cardData.end(),
                                [part](const QdButtonCardHilite &e) { return e.cardId == part; });
      if (found != cardData.end() && status == kQdIoStatusNormal)
        status = write_entry(0, found->hilite);
    }
  } else {
    for (const QdButtonCardHilite &entry : cardData)
      if (status == kQdIoStatusNormal) status = write_entry(entry.cardId, entry.hilite);
  }
  return status;
}

// Reads what save writes, and also older layouts chosen by reader.version. A failure returns at
// once, leaving the fields read so far changed, so a button whose load failed is only partly
// filled.
QdIoStatus QdButton::load(QdFileHandle *stream, QdStackFileReader &reader) {
  const uint32_t version = reader.version;
  const bool utf8 = version >= kQdStackFileVersion7000;
  QdObjectRecordClassPart class_part;
  // Must be set as in save, where the hover icon id is the leading word.
  class_part.leadingWord = true;
  QdIoStatus status = QdObjectRecordLoad(this, stream, reader, &class_part);
  if (status != kQdIoStatusNormal) return status;
  if (class_part.leading != 0) setIconId(kQdButtonIconHover, class_part.leading);
  // Gravity is taken only when bit 0 of the tag is set and the data is exactly four bytes long;
  // otherwise the button keeps the value it had. The mask limits it to 0 through 31.
  if ((class_part.tag & 1) != 0 && class_part.dataLength == 4) iconGravity = class_part.data & 0x1F;
  // Has to precede utf16 below, which picks the encoding for all strings of files before
  // kQdStackFileVersion7000.
  if ((fontFlags & kQdFontFlagUnicodeEntry) != 0) fontFlags |= kQdFontFlagNeedsUnicode;
  const bool utf16 = (fontFlags & kQdFontFlagNeedsUnicode) != 0;
  // Strings are bounded by the bytes left in the file before anything is made of them.
  auto read_string = [&](QdAutoRef<QdStringRef> &r_string) {
    QdStringRef read = nullptr;
    QdIoStatus s = utf8 ? QdIoReadString(&read, true, 2, false, stream)
                        : QdIoReadStringWithEncoding(&read, utf16, 2, reader.charsetMapped, stream);
    // The target is replaced only after a good read, so a failed one leaves the old string in
    // place.
    if (s == kQdIoStatusNormal) r_string = QdAutoRef<QdStringRef>(read);
    return s;
  };

  if (getFlag(kQdButtonFlagHasIcons)) {
    // An existing icon set is reused, so ids set earlier, such as hover, are not lost.
    if (icons == nullptr) icons = new QdButtonIcons;
    // Files up to this version hold a single id, the normal icon's; the other ids are left as they
    // are.
    if (version <= 2300) {
      status = QdIoReadUInt32(&icons->ids[kQdButtonIconNormal], stream);
    } else {
      for (uint32_t index : {kQdButtonIconArmed, kQdButtonIconDisabled, kQdButtonIconHilited,
                             kQdButtonIconNormal, kQdButtonIconVisited})
        if (status == kQdIoStatusNormal) status = QdIoReadUInt32(&icons->ids[index], stream);
    }
    if (status != kQdIoStatusNormal) return status;
  }
  if (getFlag(kQdButtonFlagLabelSet)) {
    status = read_string(label);
    if (status != kQdIoStatusNormal) return status;
  }
  if (getFlag(kQdButtonFlagLabelWidthSet)) {
    int16_t width = 0;
    status = QdIoReadInt16(&width, stream);
    if (status != kQdIoStatusNormal) return status;
    labelWidth = uint16_t(width);
  }
  if (!getFlag(kQdButtonFlagDefaultMargins)) {
    for (int16_t *margin : {&leftMargin, &rightMargin, &topMargin, &bottomMargin})
      if (status == kQdIoStatusNormal) status = QdIoReadInt16(margin, stream);
    if (status != kQdIoStatusNormal) return status;
    // Four stored margins that all equal the default set the flag too, which keeps it in agreement
    // with what save works out.
    if (leftMargin == kQdControlDefaultMargin && rightMargin == leftMargin &&
        topMargin == leftMargin && bottomMargin == leftMargin)
      flags |= kQdButtonFlagDefaultMargins;
  } else {
    // The file holds no margins in this case, so they are set here rather than left at the
    // button's earlier values.
    leftMargin = rightMargin = topMargin = bottomMargin = kQdControlDefaultMargin;
  }
  {
    QdNameRef name_read = nullptr;
    status = QdIoReadName(&name_read, utf8, 2, reader.charsetMapped, stream);
    if (status != kQdIoStatusNormal) return status;
    // The name field has no flag and is present in each record; it must be in place before the
    // menuHistory test below.
    menuName = QdAutoRef<QdNameRef>(name_read);
  }
  if (getFlag(kQdButtonFlagHasText)) {
    status = read_string(text);
    if (status != kQdIoStatusNormal) return status;
  }
  uint8_t packed = 0, stored_mode = 0;
  status = QdIoReadUInt8(&packed, stream);
  if (status == kQdIoStatusNormal) status = QdIoReadUInt8(&stored_mode, stream);
  if (status != kQdIoStatusNormal) return status;
  family = packed >> 4;
  menuMouseButton = packed & 0xF;
  menuMode = MenuModeFromStored(stored_mode);
  if ((menuMode == kQdButtonMenuTabbed || menuMode == kQdButtonMenuOption) &&
      (getFlag(kQdButtonFlagHasText) ||
       (menuName.get() != nullptr && !QdNameIsEmpty(menuName.get())))) {
    status = QdIoReadUInt16(&menuHistory, stream);
    if (status != kQdIoStatusNormal) return status;
  }
  if (getFlag(kQdButtonFlagMenuLinesSet)) {
    status = QdIoReadUInt16(&menuLines, stream);
    if (status != kQdIoStatusNormal) return status;
  }
  status = read_string(acceleratorText);
  if (status == kQdIoStatusNormal) status = QdIoReadUInt16(&acceleratorKey, stream);
  if (status == kQdIoStatusNormal) status = QdIoReadUInt8(&acceleratorModifiers, stream);
  if (status == kQdIoStatusNormal) status = QdIoReadUInt8(&mnemonic, stream);
  if (status != kQdIoStatusNormal) return status;
  // A character key of a file from the other platform is that platform's character.
  if (reader.charsetMapped && acceleratorKey < 256)
    acceleratorKey = kQdCharsetToNative[acceleratorKey];

  if (version <= 2000) {
    // Old files drew the default ring and the focus border inside the rectangle.
    auto inset = [this](int32_t by) {
      rect.x = int16_t(rect.x + by);
      rect.y = int16_t(rect.y + by);
      // Worked out in 32 bits and held at 0, because the unsigned width would wrap: a width of 6
      // inset by 4 gives 0, not 65534.
      rect.width = uint16_t(std::max<int32_t>(0, int32_t(rect.width) - 2 * by));
      rect.height = uint16_t(std::max<int32_t>(0, int32_t(rect.height) - 2 * by));
    };
    // Both insets can apply: a default button with traversal on and no auto-arm, at x 10 and width
    // 100, ends at x 16 and width 88.
    if (getFlag(kQdButtonFlagDefault)) inset(4);
    // Tested before the lines below change the auto-arm and traversal flags, so the inset follows
    // the flags as stored in the file.
    if (getFlag(kQdObjectFlagTraversalOn) && !getFlag(kQdButtonFlagAutoArm)) inset(2);
    if (menuName.get() != nullptr && !QdNameIsEmpty(menuName.get())) {
      // Clearing auto-arm here also keeps a menu button other than a cascade out of the last test
      // of this block, which would turn traversal on.
      if (menuMode != kQdButtonMenuCascade) flags &= ~kQdButtonFlagAutoArm;
      flags = (flags & ~kQdButtonFlagStyleMask) | kQdButtonBitsMenu | kQdObjectFlagOpaque;
    }
    if (getFlag(kQdButtonFlagAutoArm)) flags |= kQdObjectFlagTraversalOn | kQdObjectFlagOpaque;
  }

  status = loadPropertySets(stream, version, reader.charsetMapped);
  if (status != kQdIoStatusNormal) return status;
  // Entries from before the load are dropped, so the list holds just what the stream gives.
  cardData.clear();
  for (;;) {
    uint8_t tag = 0;
    status = QdIoReadUInt8(&tag, stream);
    // The end of the stream ends the entries as well as another record does.
    if (status == kQdIoStatusEof) return kQdIoStatusNormal;
    if (status != kQdIoStatusNormal) return status;
    // The byte just read belongs to the next record, so the stream steps back over it for that
    // record's reader. If the seek fails, the load fails.
    if (tag != kCardHiliteTag)
      return QdOsSeekRelative(stream, -1) ? kQdIoStatusNormal : kQdIoStatusError;
    uint32_t card_id = 0;
    uint8_t hilite = 0;
    status = QdIoReadUInt32(&card_id, stream);
    if (status == kQdIoStatusNormal) status = QdIoReadUInt8(&hilite, stream);
    // An end of stream inside an entry is returned as a failure, unlike one at the tag, where the
    // entries may properly end.
    if (status != kQdIoStatusNormal) return status;
    // A repeated card id updates the entry already there: the last one read wins and each card has
    // one entry. save relies on that when it takes the first match for a card.
    auto found =
        std::find_if(cardData.begin(), cardData.end(),
                     [card_id](const QdButtonCardHilite &e) { return e.cardId == card_id; });
    if (found != cardData.end())
      found->hilite = hilite != 0;
    else
      cardData.push_back(QdButtonCardHilite{card_id, hilite != 0});
  }
}

// Ties the button's tag and chunk type to the three functions above, through which the record code
// can create, load and save buttons without knowing their class.
void QdButtonRegisterRecordClass() {
  QdRecordClassRegister(
      QdRecordClass{kQdObjectTagButton, kQdChunkTypeButton, CreateButton, LoadButton, SaveButton});
}
