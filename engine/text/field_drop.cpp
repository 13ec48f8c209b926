// Text dropped into fields: an unlocked field under a text drag takes the drop and shows where
// the text would land, and the dispatcher's drop moves or copies the dragged text through the
// drop services below, which the text library installs at start-up. Positions the dispatcher
// hands over count characters of the shown text; the field works in code units.
#include <algorithm>

#include "engine/app/app.h"
#include "engine/text/field.h"

namespace {

QdField *AsField(QdObject *object) {
  return object != nullptr && object->getChunkType() == kQdChunkTypeField
             ? static_cast<QdField *>(object)
             : nullptr;
}

int32_t IndexOfChars(QdField *field, uint32_t position) {
  int32_t start = 0, end = 0;
  field->charsToIndices(0, 0, int32_t(std::min<uint32_t>(position, INT32_MAX)), &start, &end);
  return end;
}

uint32_t CharsOfIndex(QdField *field, int32_t index) {
  return uint32_t(std::max(0, field->countChars(0, 0, index)));
}

// The dragged text as paragraphs of the field: its styled form when the drag board has one,
// else the plain text the dispatcher read.
QdParagraph *DraggedParagraphs(QdField *field, QdStringRef text) {
  QdParagraph *ring = nullptr;
  if (gDragBoard != nullptr && gDragBoard->lock(true)) {
    QdAutoRef<QdDataRef> styled;
    if (!gDragBoard->hasStyledText() || !gDragBoard->copyStyledText(&styled) ||
        !QdStyledTextParagraphsFromData(styled.get(), field, &ring))
      ring = nullptr;
    gDragBoard->unlock();
  }
  if (ring == nullptr && text != nullptr) ring = QdFieldParagraphsFromPlainText(field, text);
  return ring;
}

// Length of a ring's text: its paragraphs and the breaks between them.
int32_t RingLength(QdParagraph *ring) {
  return ring != nullptr ? QdField::getTextLength(ring) - 1 : 0;
}

class FieldDrops : public QdFieldDropServices {
 public:
  uint32_t locateCharAtPointer(QdObject *object) override {
    QdField *field = AsField(object);
    QdParagraph *hit = nullptr;
    int32_t top = 0, index = 0;
    if (field == nullptr || !field->isOpen() ||
        !field->hitTest(gMouseX, gMouseY, &hit, &top, &index))
      return 0;
    return CharsOfIndex(field, field->getIndexOfParagraph(hit, index));
  }

  void getSelection(QdObject *object, uint32_t *r_start, uint32_t *r_end) override {
    *r_start = *r_end = 0;
    QdField *field = AsField(object);
    int32_t start = 0, end = 0;
    if (field == nullptr || !field->getSelectionRange(false, &start, &end, true, true)) return;
    *r_start = uint32_t(std::max(0, start));
    *r_end = uint32_t(std::max(start, end));
  }

  void moveSelection(QdObject *object, uint32_t position) override {
    QdField *field = AsField(object);
    if (field == nullptr || field->refusesEdits()) return;
    int32_t start = 0, end = 0;
    if (!field->getSelectionRange(false, &start, &end, true, false) || start >= end) return;
    const int32_t index = IndexOfChars(field, position);
    QdParagraph *moved = field->copyRangeAsParagraphs(start, end);
    const int32_t length = RingLength(moved);
    // The text that leaves from before the drop point shifts where it lands.
    const int32_t landed = index > start ? std::max(start, index - (end - start)) : index;
    QdObjectHandle held(field);
    QdRedrawLockScreen();
    field->dropParagraphs(moved, index);
    if (held.isValid()) field->setSelection(landed, landed + length, true, true);
    QdRedrawUnlockScreen();
    if (held.isValid()) field->notifyTextChanged();
  }

  void insertText(QdObject *object, uint32_t position, QdStringRef text) override {
    QdField *field = AsField(object);
    if (field == nullptr || field->refusesEdits()) return;
    QdParagraph *ring = DraggedParagraphs(field, text);
    if (ring == nullptr) return;
    const int32_t index = IndexOfChars(field, position), length = RingLength(ring);
    QdObjectHandle held(field);
    field->setSelection(index, index, true, false);
    field->pasteParagraphs(ring, true);
    if (!held.isValid()) return;
    field->setSelection(index, index + length, true, true);
    field->notifyTextChanged();
  }

  void deleteRange(QdObject *object, uint32_t start, uint32_t end) override {
    QdField *field = AsField(object);
    if (field == nullptr || field->refusesEdits() || end <= start) return;
    QdObjectHandle held(field);
    field->deleteRangeWithUndo(IndexOfChars(field, start), IndexOfChars(field, end));
    if (held.isValid()) field->notifyTextChanged();
  }

  void update(QdObject *object) override {
    QdField *field = AsField(object);
    if (field == nullptr || !field->isOpen()) return;
    // The drop cursor goes unless the field has the focus it would show for anyway.
    if (!field->hasKeyFocus()) field->eraseCursor();
    field->layerRedrawAll();
  }
};

}  // namespace

void QdFieldInstallDropServices() {
  static FieldDrops drops;
  gFieldDropServices = &drops;
}
