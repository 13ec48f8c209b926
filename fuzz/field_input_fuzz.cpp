// Drives a headless field with random keys, typing, clicks, drags, undo and composition; the
// bytes pick each step and its arguments. After every step each paragraph's blocks cover its
// text, every cursor lies inside its paragraph, the focused paragraph is in the text, and the
// field keeps at most one undo entry.
#include <stdlib.h>

#include "engine/app/app.h"
#include "engine/object/object.h"
#include "engine/script/script.h"
#include "engine/stack/stack.h"
#include "engine/text/text.h"
#include "graphics/graphics.h"

namespace {

// Opens and focuses one field holding two paragraphs, then reads the input in threes: an operation
// byte and two argument bytes. The steps work through globals for the mouse position, modifiers,
// undo list and active field, which outlast a run. So each run ends by stopping composition,
// clearing the undo list and dropping the handle before the field is deleted.
constexpr uint32_t kKeys[] = {kQdKeyBackspace, kQdKeyDelete,   kQdKeyReturn,   kQdKeyTab,
                              kQdKeyLeft,      kQdKeyRight,    kQdKeyUp,       kQdKeyDown,
                              0xFF50,          0xFF57,         0xFF55,         0xFF56,
                              kQdKeyWheelDown, kQdKeyWheelUp,  'a',            'z',
                              'x',             'v',            'c',            kQdKeyInsert};
const char16_t kTyped[] = {u'a', u' ', u'\n', u'\t', 0x05D0, 0x0301, u'.', 0x4E00};

void Check(QdField *field) {
  // No focused paragraph counts as found; only a pointer to a paragraph missing from the list
  // aborts.
  bool focusedFound = field->focusedParagraph == nullptr;
  for (QdParagraph *p : QdListRange<QdParagraph>(field->paragraphs)) {
    if (!p->blocksCoverText()) abort();
    // A cursor equal to the text length is valid: it stands after the last character.
    if (p->getCursor() < 0 || p->getCursor() > p->getTextLength()) abort();
    if (p == field->focusedParagraph) focusedFound = true;
  }
  if (!focusedFound) abort();
  int entries = 0;
  for (QdUndoEntry *entry : QdListRange<QdUndoEntry>(gUndoList.entries)) {
    (void)entry;
    entries++;
  }
  if (entries > 1) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t count) {
  static bool initialized = QdInitialize() && QdScriptStateInitialize() && QdGPlatformInitialize() &&
                            QdPredefinedNamesCreate();
  if (!initialized) abort();
  static bool fonts = (QdTextLibraryInitialize(), true);
  (void)fonts;
  // At three bytes a step, 512 bytes allow at most 170 steps.
  if (count > 512) return 0;
  auto *field = new QdField;
  field->rect = {0, 0, 200, 120};
  field->setFlag(true, kQdObjectFlagVisible);
  QdObjectSetOwnFont(field, QdNAME("DejaVu Sans"), 0x55, 12);
  field->open();
  QdAutoRef<QdStringRef> start;
  QdStringCreateWithCString("one two\nthree", &start);
  field->setPlainText(start);
  field->takeKeyFocus();
  gActiveField = QdObjectHandle(field);
  for (size_t i = 0; i + 2 < count; i += 3) {
    const uint8_t op = bytes[i], a = bytes[i + 1], b = bytes[i + 2];
    // For 0x95 the low three bits give 5, an undo, and the modifiers are 1. Bit 7 stays out of the
    // modifiers because single clicks use it to pick button 1 or 2.
    gModifierState = (op >> 4) & 7;
    switch (op & 7) {
      case 0:
      case 1: {
        QdAutoRef<QdStringRef> text;
        QdStringCreateWithCString("", &text);
        field->keyDown(text, kKeys[a % (sizeof kKeys / sizeof kKeys[0])]);
        break;
      }
      case 2: {
        QdAutoRef<QdStringRef> text;
        const char16_t c = kTyped[a % (sizeof kTyped / sizeof kTyped[0])];
        QdStringCreateWithChars(&c, 1, &text);
        field->keyDown(text, c);
        break;
      }
      case 3:
        // x reaches 255 and y 127, past the 200 by 120 field, so clicks outside it are tried as
        // well.
        gMouseX = gClickX = a;
        gMouseY = gClickY = b / 2;
        field->mouseDown(1 + (op >> 7));
        field->mouseUp(1 + (op >> 7), (b & 1) != 0);
        break;
      case 4:
        gMouseX = gClickX = a;
        gMouseY = gClickY = b / 2;
        field->mouseDown(1);
        // The argument bytes swap roles for the end point: 40 and 100 drag from (40, 50) to (100,
        // 20).
        field->mouseMove(b, a / 2);
        field->mouseUp(1, false);
        break;
      case 5:
        QdUndoListUndo(&gUndoList);
        break;
      case 6: {
        QdAutoRef<QdStringRef> text;
        const char16_t c = kTyped[a % (sizeof kTyped / sizeof kTyped[0])];
        QdStringCreateWithChars(&c, 1, &text);
        field->startComposition();
        field->insertTypedText(text);
        // An even b leaves the composition open, so later keys, clicks and undos run in the middle
        // of it.
        if (b & 1) field->stopComposition((b & 2) != 0, false);
        break;
      }
      default:
        field->doubleDown(1);
        field->doubleUp(1);
        break;
    }
    gModifierState = 0;
    Check(field);
  }
  // The last step may have left a composition open; it is ended while the field is still open and
  // focused.
  field->stopComposition(false, false);
  QdUndoListClear(&gUndoList);
  gActiveField.reset();
  field->releaseKeyFocus();
  field->close();
  delete field;
  QdErrorReset();
  return 0;
}
