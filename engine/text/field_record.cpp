// The field's stack-file record (tag 10): the object record with the field's entry of the
// extension block (text direction, tab alignments, keyboard types), the margins, first indent
// and tab stops, the custom property sets, one card-data record (tag 11) per card text and the
// records of the embedded scroll bars (tag 15). All integers are big-endian.
#include <algorithm>

#include "engine/text/block.h"
#include "engine/text/field.h"

namespace {

// Each bit says that its attribute's bytes are present in the entry. The bytes follow in the order
// of the bits, lowest first, with nothing between them, so a reader must know every lower bit to
// find a later attribute.
enum : uint32_t {
  kExtensionDirection = 0x1,
  kExtensionTabAligns = 0x2,
  kExtensionKeyboard = 0x4,
  kExtensionReturnKey = 0x8,
};

// The logical font table of the stack file being read, which the paragraphs' font indices
// name; null outside a field's load.
const QdLogicalFontTable *gLoadingFonts = nullptr;

// The field every new one is copied from, made at start-up.
QdField *gTemplateField = nullptr;

// A new field starts with whatever the template holds, which is why loading clears lists such as
// the tab stops before filling them.
QdObject *CreateField() {
  return new QdField(*QdFieldGetTemplate());
}

QdIoStatus LoadField(QdObject *object, QdFileHandle *stream, QdStackFileReader &reader) {
  return static_cast<QdField *>(object)->load(stream, reader);
}

QdIoStatus SaveField(QdObject *object, QdFileHandle *stream, uint32_t part, bool force,
                     uint32_t version) {
  return static_cast<QdField *>(object)->save(stream, part, force, version);
}

// Reads the text blocks' own font attributes for the font table of a save.
void ReadBlockFont(void *opaque, QdBlockFontAttributes *r_attributes) {
  // The cast is unchecked: the pointer handed in must be a QdBlock.
  const QdBlock *block = static_cast<const QdBlock *>(opaque);
  QdNameRef name = nullptr;
  // The name is written only if the block has a font of its own; size and style report the same
  // through their has flags.
  if (block->getTextFont(&name)) r_attributes->name = name;
  r_attributes->hasSize = block->getTextSize(&r_attributes->size);
  r_attributes->hasStyle = block->getTextStyle(&r_attributes->style);
}

}  // namespace

// These conditions must match the ones under which saveExtendedAttributes writes something. An
// attribute added there but not here would not ask for the extension by itself.
bool QdField::needsExtension() const {
  return textDirection != kQdFieldDirectionAutomatic || !tabAligns.empty() ||
         getKeyboardType() != 0 || getReturnKeyType() != 0;
}

// Packs only the attributes that differ from their defaults and reports them in the flags. With
// direction 1 and tab alignments 0 and 1, the flags are 0x3 and the bytes 01 00 02 00 01.
std::vector<uint8_t> QdField::saveExtendedAttributes(uint32_t *r_flags) const {
  std::vector<uint8_t> bytes;
  uint32_t entry = 0;
  if (textDirection != kQdFieldDirectionAutomatic) {
    entry |= kExtensionDirection;
    bytes.push_back(uint8_t(textDirection));
  }
  if (!tabAligns.empty()) {
    entry |= kExtensionTabAligns;
    // The count is stored in two bytes, so alignments past 65535 are left out rather than letting
    // the count wrap.
    const uint16_t count = uint16_t(std::min<size_t>(tabAligns.size(), 0xFFFF));
    bytes.push_back(uint8_t(count >> 8));
    bytes.push_back(uint8_t(count));
    for (uint16_t i = 0; i < count; i++) bytes.push_back(uint8_t(tabAligns[i]));
  }
  if (getKeyboardType() != 0) {
    entry |= kExtensionKeyboard;
    bytes.push_back(getKeyboardType());
  }
  if (getReturnKeyType() != 0) {
    entry |= kExtensionReturnKey;
    bytes.push_back(getReturnKeyType());
  }
  *r_flags = entry;
  return bytes;
}

// Takes the bytes back in the order saveExtendedAttributes packed them. It fails when the entry
// ends too soon, and attributes read before that stay set. An attribute whose bit is clear keeps
// its present value.
bool QdField::loadExtendedAttributes(uint32_t entryFlags, const std::vector<uint8_t> &bytes) {
  size_t at = 0;
  auto take = [&](uint8_t *r_byte) {
    if (at >= bytes.size()) return false;
    *r_byte = bytes[at++];
    return true;
  };
  uint8_t byte = 0;
  if ((entryFlags & kExtensionDirection) != 0) {
    if (!take(&byte)) return false;
    // Only the two directions are stored; anything else reads as automatic.
    textDirection = byte <= 1 ? int32_t(byte) : kQdFieldDirectionAutomatic;
  }
  if ((entryFlags & kExtensionTabAligns) != 0) {
    uint8_t high = 0, low = 0;
    if (!take(&high) || !take(&low)) return false;
    // High byte 1 and low byte 2 give 258. Since take never moves past the end, the subtraction in
    // the check below can't wrap.
    const size_t count = size_t(high) << 8 | low;
    // The count comes from the file: it must fit in the entry before anything is made.
    if (count > bytes.size() - at) return false;
    tabAligns.clear();
    tabAligns.reserve(count);
    // The cast brings back the sign: a stored 0xFF becomes -1.
    for (size_t i = 0; i < count; i++) tabAligns.push_back(int8_t(bytes[at++]));
  }
  if ((entryFlags & kExtensionKeyboard) != 0) {
    if (!take(&byte)) return false;
    // Only the low four bits are kept, so 0x13 reads as 3.
    setKeyboardType(byte & 0xF);
  }
  if ((entryFlags & kExtensionReturnKey) != 0) {
    if (!take(&byte)) return false;
    setReturnKeyType(byte & 0xF);
  }
  return true;
}

// Writes the records in the order load expects. After a failed write the status stops the writes
// that follow. An open field is laid out again at the end and put back at its scroll position.
QdIoStatus QdField::save(QdFileHandle *stream, uint32_t part, bool forceExtension,
                         uint32_t version) {
  // The flag has to be right before the object record goes out, because load looks at it to decide
  // whether a tab stop count follows the margins.
  setFlag(!tabStops.empty(), kQdFieldFlagHasTabStops);
  QdObjectRecordClassPart class_part;
  class_part.rawBody = true;
  // The part's tag carries the entry's flags and its body the packed bytes; load hands the same
  // two to loadExtendedAttributes.
  class_part.body = saveExtendedAttributes(&class_part.tag);
  QdIoStatus status = QdIoWriteUInt8(kQdObjectTagField, stream);
  if (status == kQdIoStatusNormal)
    status = QdObjectRecordSave(this, stream, part, forceExtension || needsExtension(), version,
                                class_part);
  for (int16_t value : {leftMargin, rightMargin, topMargin, bottomMargin, firstIndent})
    if (status == kQdIoStatusNormal) status = QdIoWriteInt16(value, stream);
  // Without tab stops not even a zero count is written, in step with the cleared flag.
  if (status == kQdIoStatusNormal && !tabStops.empty()) {
    const uint16_t count = uint16_t(std::min<size_t>(tabStops.size(), 0xFFFF));
    status = QdIoWriteUInt16(count, stream);
    for (uint16_t i = 0; i < count && status == kQdIoStatusNormal; i++)
      status = QdIoWriteUInt16(tabStops[i], stream);
  }
  if (status == kQdIoStatusNormal) status = QdIoStatus(savePropertySets(stream, version));
  if (status != kQdIoStatusNormal) return status;

  // The positions are noted before anything below can move the text.
  const int32_t savedH = hScroll, savedV = vScroll;
  // This must come before the card texts are written.
  if (isOpen()) {
    resetCursor();
    storeShownParagraphs();
  }
  // A field with shared text writes just the entry for card 0; otherwise each entry in the list is
  // written.
  if (cardTexts != nullptr) {
    if (hasSharedText()) {
      if (QdCardData *shared = findCardData(0, false))
        status = shared->save(stream, kQdCardDataTagField, 0, this, version);
    } else {
      for (QdCardData *entry : QdListRange<QdCardData>(cardTexts))
        if (status == kQdIoStatusNormal)
          status = entry->save(stream, kQdCardDataTagField, part, this, version);
    }
  }
  // The vertical bar goes first, because the records don't say which bar they hold and load tells
  // them apart by order.
  for (QdControl *bar : {vScrollbar, hScrollbar})
    if (bar != nullptr && status == kQdIoStatusNormal)
      status = QdRecordSave(bar, stream, part, false, version);
  if (status != kQdIoStatusNormal) return status;

  if (isOpen()) {
    // Messages are held back during the new layout and scrolling. The bit is cleared afterwards
    // only if it was clear before, so a caller's own block survives.
    const bool blocked = getStateFlag(kQdObjectStateNoMessages);
    state |= kQdObjectStateNoMessages;
    if (cardTexts == nullptr) resetCursor();
    relayoutAll(false);
    // Scrolling takes a distance, not a position: if 40 was noted and the layout left 0, it moves
    // by 40.
    scrollHorizontally(savedH - hScroll, false);
    scrollVertically(savedV - vScroll, false);
    resetScrollbars(true);
    if (!blocked) state &= ~kQdObjectStateNoMessages;
  }
  return kQdIoStatusNormal;
}

QdIoStatus QdField::load(QdFileHandle *stream, QdStackFileReader &reader) {
  const uint32_t version = reader.version;
  QdObjectRecordClassPart class_part;
  class_part.rawBody = true;
  QdIoStatus status = QdObjectRecordLoad(this, stream, reader, &class_part);
  if (status != kQdIoStatusNormal) return status;
  if (!loadExtendedAttributes(class_part.tag, class_part.body)) return kQdIoStatusError;

  for (int16_t *value : {&leftMargin, &rightMargin, &topMargin, &bottomMargin, &firstIndent}) {
    status = QdIoReadInt16(value, stream);
    if (status != kQdIoStatusNormal) return status;
  }
  // Drops the stops copied from the template, which would otherwise remain when the record has
  // none.
  tabStops.clear();
  if (getFlag(kQdFieldFlagHasTabStops)) {
    uint16_t count = 0;
    status = QdIoReadUInt16(&count, stream);
    if (status != kQdIoStatusNormal) return status;
    // The count comes from the file: its positions must be there before they are kept.
    if (uint64_t(count) * 2 > QdOsGetRemaining(stream)) return kQdIoStatusError;
    tabStops.resize(count);
    for (uint16_t &stop : tabStops) {
      status = QdIoReadUInt16(&stop, stream);
      if (status != kQdIoStatusNormal) return status;
    }
  }
  // A width of 100 becomes 96 with x moved by 2; a width of 4 or less becomes 0 instead of
  // wrapping round in the unsigned type.
  if (version <= 2000) {
    // Old files drew the focus border inside the rectangle.
    rect = {int16_t(rect.x + 2), int16_t(rect.y + 2), uint16_t(rect.width > 4 ? rect.width - 4 : 0),
            uint16_t(rect.height > 4 ? rect.height - 4 : 0)};
    if (getFlag(kQdFieldFlagListBehavior)) flags |= kQdObjectFlagTraversalOn;
  }
  if (getFlag(kQdFieldFlagVGrid)) flags |= kQdFieldFlagDontWrap;
  status = QdIoStatus(loadPropertySets(stream, version, reader.charsetMapped));
  if (status != kQdIoStatusNormal) return status;

  // The outer table is put back after the loop, so the loop must be left by break, not by return,
  // even on an error.
  const QdLogicalFontTable *outerFonts = gLoadingFonts;
  gLoadingFonts = &reader.fonts;
  bool readVertical = false, readHorizontal = false;
  for (;;) {
    uint8_t tag = 0;
    status = QdIoReadUInt8(&tag, stream);
    // The end of the stream ends the records as well as another record does.
    if (status == kQdIoStatusEof) {
      status = kQdIoStatusNormal;
      break;
    }
    if (status != kQdIoStatusNormal) break;
    if (tag == kQdCardDataTagField) {
      auto *entry = new QdCardData;
      status = entry->load(stream, this, false, version, reader.charsetMapped);
      if (status != kQdIoStatusNormal) {
        delete entry;
        break;
      }
      // appendTo may change the head of the list and takes a pointer to a plain node pointer,
      // hence the local copy that is written back.
      QdListNode *ring = cardTexts;
      entry->appendTo(&ring);
      cardTexts = static_cast<QdCardData *>(ring);
      continue;
    }
    // The first scroll bar record goes to the vertical bar if the field has one, the next to the
    // horizontal. With only the horizontal flag set, the first goes there. A further bar record is
    // not taken.
    const bool vertical =
        tag == kQdObjectTagScrollbar && getFlag(kQdFieldFlagVScrollbar) && !readVertical;
    const bool horizontal = tag == kQdObjectTagScrollbar && !vertical &&
                            getFlag(kQdFieldFlagHScrollbar) && !readHorizontal;
    const QdRecordClass *barClass = QdRecordClassForTag(kQdObjectTagScrollbar);
    if ((!vertical && !horizontal) || barClass == nullptr) {
      // Not this field's: the next reader reads it.
      status = QdOsSeekRelative(stream, -1) ? kQdIoStatusNormal : kQdIoStatusError;
      break;
    }
    QdObject *made = barClass->create();
    QdControl *bar = made != nullptr ? made->asControl() : nullptr;
    if (bar == nullptr) {
      delete made;
      status = kQdIoStatusError;
      break;
    }
    bar->parent = QdObjectHandle(this);
    status = barClass->load(bar, stream, reader);
    if (status != kQdIoStatusNormal) {
      delete bar;
      break;
    }
    QdControl *&slot = vertical ? vScrollbar : hScrollbar;
    // A bar already in the slot is freed before the loaded one takes its place; the field owns
    // both.
    delete slot;
    slot = bar;
    (vertical ? readVertical : readHorizontal) = true;
    adoptScrollbar(bar);
  }
  gLoadingFonts = outerFonts;
  // The thickness comes from the vertical bar's width if there is one, else from the horizontal
  // bar's height; with neither it stays as it was.
  if (vScrollbar != nullptr)
    scrollbarWidth = vScrollbar->rect.width;
  else if (hScrollbar != nullptr)
    scrollbarWidth = hScrollbar->rect.height;
  return status;
}

uint16_t QdField::findFontIndex(QdNameRef name, uint16_t size, uint16_t style) const {
  return uint16_t(QdLogicalFontTableFind(name, style, size, true));
}

// Works only while a field is loading, since the indices refer to that file's table. Otherwise, or
// for an index past the end, it returns false and leaves the outputs alone.
bool QdField::getFontOfIndex(uint16_t index, QdNameRef *r_name, uint16_t *r_size,
                             uint16_t *r_style) const {
  if (gLoadingFonts == nullptr || index >= gLoadingFonts->getCount()) return false;
  bool unicode = false;
  gLoadingFonts->get(index, r_name, r_style, r_size, &unicode);
  return true;
}

// Made on first use, so it works before registration too.
QdField *QdFieldGetTemplate() {
  if (gTemplateField == nullptr) gTemplateField = new QdField;
  return gTemplateField;
}

void QdFieldRegisterRecordClass() {
  QdFieldGetTemplate();
  QdTemplateObjectRegister(
      kQdChunkTypeField, [] { return static_cast<QdObject *>(QdFieldGetTemplate()); },
      [] {
        // Resetting replaces the template object, so a pointer from QdFieldGetTemplate must not be
        // kept across it.
        delete gTemplateField;
        gTemplateField = new QdField;
      });
  QdRecordClassRegister(
      QdRecordClass{kQdObjectTagField, kQdChunkTypeField, CreateField, LoadField, SaveField});
  QdLogicalFontCollectorSetBlockReader(ReadBlockFont);
}
