// The fields of menu buttons: the editable entry field of a combo box, which the button keeps
// while it is open in that mode and places inside its rectangle beside the arrow, and the list
// stack of combo boxes and of option menus under the Windows 95 look, a menu stack holding one
// list field with a line per item.
#include "engine/app/app.h"
#include "engine/controls/button.h"
#include "engine/controls/draw/button_draw.h"
#include "engine/text/text.h"

uint32_t QdButtonCountTextLines(QdStringRef text) {
  if (text == nullptr || QdStringIsEmpty(text)) return 0;
  uint32_t lines = 1;
  for (uint32_t i = 0; i < QdStringGetLength(text); ++i)
    if (QdStringGetCharAtIndex(text, i) == '\n') ++lines;
  return lines;
}

namespace {

// A new field as "create field" makes one: a copy of the start-up template.
QdField *NewTemplateField() {
  return static_cast<QdField *>(QdRecordClassCreateControl(kQdChunkTypeField));
}

uint16_t TextHeight(QdButton *button) {
  return uint16_t(QdButtonFontAscent(button) + QdButtonFontDescent(button));
}

}  // namespace

bool QdButton::isComboBox() const {
  return isMenuButton() && menuMode == kQdButtonMenuComboBox;
}

void QdButton::createEntryField() {
  if (openCount == 0 || entryField != nullptr || !isComboBox()) return;
  QdField *field = NewTemplateField();
  field->extraFlags = (field->extraFlags & ~kQdExtraFlagCantSelect) |
                      (extraFlags & kQdExtraFlagCantSelect);
  QdAutoRef<QdStringRef> shown =
      label.get() != nullptr ? label : QdAutoRef<QdStringRef>::Retained(kQdEmptyString);
  field->configureForComboBox(this, shown.get());
  entryField = field;
  field->open();
  setRectangle(rect);
}

void QdButton::destroyEntryField() {
  if (entryField == nullptr) return;
  syncComboText();
  QdField *field = entryField;
  entryField = nullptr;
  if (gActiveField.refersTo(field)) gActiveField.reset();
  if (gCursorField.refersTo(field)) gCursorField.reset();
  while (field->isOpen()) field->close();
  delete field;
}

void QdButton::syncComboText() {
  if (entryField == nullptr) return;
  QdStringRef typed = nullptr;
  const int32_t length = QdField::getTextLength(entryField->getParagraphsForCard(0));
  if (!entryField->copyTextOfRange(0, 0, length, &typed)) return;
  label = QdAutoRef<QdStringRef>(typed);
  flags |= kQdButtonFlagLabelSet;
}

void QdButton::setEntryFieldText(QdStringRef value) {
  if (entryField != nullptr) entryField->setPlainText(value != nullptr ? value : kQdEmptyString);
}

void QdButton::setRectangle(const QdRectangle &rectangle) {
  QdControl::setRectangle(rectangle);
  if (entryField != nullptr) {
    // The field fills the button inside its border, less the arrow's square at the right.
    const int32_t bw = borderWidth;
    int32_t width = int32_t(rect.width) - 2 * bw - int32_t(rect.height);
    if (gLookAndFeel == kQdLookMacintosh) width -= 5;
    const QdRectangle inner = {int16_t(rect.x + bw), int16_t(rect.y + bw),
                               uint16_t(std::max<int32_t>(0, width)),
                               uint16_t(std::max<int32_t>(0, int32_t(rect.height) - 2 * bw))};
    entryField->setRectangle(inner);
  }
  if (menuStack.isValid() && !getStateFlag(kQdButtonStateMenuOpen)) {
    freeMenu(false);
    findMenu();
  }
}

// The list: one field of the lines, as many lines tall as menuLines allows, with a scroll bar
// when there are more.
bool QdButton::buildListMenu() {
  const uint32_t lines = QdButtonCountTextLines(text.get());
  if (lines == 0) return false;
  const uint16_t lineHeight = TextHeight(this);
  const bool scrolls = menuLines < lines;
  setStateFlag(scrolls, kQdButtonStateListScrollbar);
  const uint32_t shown = scrolls ? menuLines : lines;
  const int32_t height = int32_t(std::max<uint32_t>(shown, 1)) * lineHeight + 4;
  QdField *list = NewTemplateField();
  list->configureAsButtonMenu(text.get(), lineHeight, scrolls);
  const int32_t inset = gLookAndFeel == kQdLookMotif ? 2 : 1;
  list->setRectangle({int16_t(inset), int16_t(inset),
                      uint16_t(std::max<int32_t>(0, int32_t(rect.width) - 2 * inset)),
                      uint16_t(std::max<int32_t>(0, height - 2 * inset))});
  QdStack *stack = QdModeCreateStack();
  stack->parent = QdObjectHandle(this);
  stack->setupAsMenu(list, rect.width, uint16_t(height));
  stack->addMenuOwner(this);
  if (gDispatch != nullptr) gDispatch->addMenuStack(stack);
  menuStack = QdObjectHandle(stack);
  return true;
}

QdField *QdButton::getListField() const {
  QdObject *stack = menuStack.get();
  QdStack *menu = stack != nullptr ? stack->asStack() : nullptr;
  if (menu == nullptr || menu->controls == nullptr) return nullptr;
  QdObject *first = menu->controls;
  return first->getChunkType() == kQdChunkTypeField ? static_cast<QdField *>(first) : nullptr;
}
