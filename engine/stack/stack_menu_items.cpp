// A stack serving as a button's menu: set up from a ring of item controls with the theme's
// look, placed so the current item lies under the pointer, and asked which item a release,
// a key or a shortcut picked, through the submenus of cascade buttons.
#include <algorithm>

#include "engine/stack/stack_menu.h"
#include "engine/stack/stack_object.h"
#include "engine/stack/stack_window.h"
#include "engine/stack/template_objects.h"

namespace {

// setupAsMenu takes over the ring of items, enters them on one fresh card and applies the theme.
// After that the mouse and key methods work on currentCard and ask gMenuItemServices what an item
// is, copying the pick out before the event goes on to the card. Shortcuts take another way: they
// walk the controls ring directly and follow cascade buttons into their menu stacks. Picks are
// handed back as strings the receiver must release, empty when nothing was chosen.
constexpr uint32_t kStackFlagResizable = 0x1000000;
// Colour slots a menu takes from the theme when it sets none itself.
enum : uint32_t { kSlotFore = 0, kSlotBack = 1, kSlotHilite = 2, kSlotBorder = 3 };
// Cascades nest; a menu that names itself again stops the search here.
constexpr uint32_t kMaxCascadeDepth = 32;

bool IsField(const QdObject *control) {
  return control != nullptr && control->getChunkType() == kQdChunkTypeField;
}

bool SetsColorOrPattern(const QdObject *object, uint32_t slot) {
  uint16_t index;
  return object->getColorIndex(slot, &index) || object->getPatternIndex(slot, &index);
}

void ClearColors(QdObject *object) {
  for (uint32_t slot = 0; slot < 8; ++slot) {
    uint16_t index;
    if (object->getColorIndex(slot, &index)) object->removeColorEntry(slot, index);
  }
}

// The first item alone decides between the look for fields and the look for buttons. Colours go to
// the stack, the border width and 3-D flag to the card, and a slot that already has a colour or
// pattern is left alone.
void ApplyMenuTheme(QdStack *stack, QdCard *card, QdObject *first) {
  const QdMenuTheme theme = QdMenuThemeRead();
  const bool field = IsField(first);
  if (field && theme.id == 7 && theme.variant) {
    card->borderWidth = 0;
    if (!SetsColorOrPattern(stack, kSlotBack))
      stack->setColorSlot(kSlotBack, QdColor{0xFFFF, 0xFFFF, 0xFFFF}, nullptr);
    // Returning here keeps the border at 0; the next test would set it to 1 for a field whenever
    // gLookAndFeel is not 2.
    return;
  }
  if ((field && gLookAndFeel != 2) || gLookAndFeel == 4 || theme.family == 4 || theme.id == 6) {
    card->borderWidth = 1;
    if (gLookAndFeel == 4 || theme.family == 4 || field || theme.id == 6)
      card->setFlag(false, kQdObjectFlagThreeD);
  }
  if (!field && theme.id == 6) {
    for (uint32_t slot : {kSlotBack, kSlotBorder, kSlotFore, kSlotHilite}) {
      QdColor color;
      if (!SetsColorOrPattern(stack, slot) && QdMenuThemeGetColor(slot, &color))
        stack->setColorSlot(slot, color, nullptr);
    }
  }
}

// The n-th control (from 1) of the type among the card's, groups counted inside.
QdControl *ControlByNumber(QdCard *card, QdChunkType type, uint32_t n) {
  // n counts from 1 and count from 0, so n = 3 starts at 2. The cap keeps the narrowing to int16_t
  // from going negative. One counter serves all entries, so the numbering runs on from one to the
  // next.
  int16_t count = int16_t(std::min<uint32_t>(n - 1, INT16_MAX));
  for (QdCardObjectEntry *entry : QdListRange<QdCardObjectEntry>(card->objects)) {
    QdObject *shown = card->resolveEntry(entry);
    QdControl *control = shown != nullptr ? shown->asControl() : nullptr;
    if (control == nullptr) continue;
    if (QdControl *found = control->findByNumber(type, &count)) return found;
  }
  return nullptr;
}

QdStringRef Empty() {
  return static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
}

// Searches depth first in item order and stops at the first match. r_pick is overwritten without a
// release, so it must come in holding nothing. r_disabled is written only on a match.
void SearchShortcut(QdStack *stack, uint32_t keyCode, uint32_t depth, QdStringRef *r_pick,
                    bool *r_disabled) {
  *r_pick = Empty();
  QdObject *first = stack->controls;
  if (first == nullptr || depth > kMaxCascadeDepth) return;
  QdObject *control = first;
  do {
    QdMenuButtonFacts facts;
    if (gMenuItemServices->getButtonFacts(control, &facts)) {
      // The modifiers must be equal, so an extra one held down defeats the match. A cascade
      // button's own accelerator is tested before its submenu is searched.
      if (facts.acceleratorKey == keyCode && facts.acceleratorModifiers == gModifierState) {
        QdValueRelease(*r_pick);
        QdMenuItemCopyPick(control, facts.nameAsPick, facts.label, r_pick);
        *r_disabled = control->getFlag(kQdObjectFlagDisabled);
        return;
      }
      if (facts.menuMode == kQdMenuModeCascade && facts.menuStack != nullptr) {
        QdAutoRef<QdStringRef> inner;
        SearchShortcut(facts.menuStack, keyCode, depth + 1, &inner, r_disabled);
        // An empty inner pick counts as no match, and the search goes on with the next item.
        // Otherwise each level puts its own pick in front on the way back: Open inside Recent
        // inside File becomes File|Recent|Open.
        if (!QdStringIsEmpty(inner)) {
          QdAutoRef<QdStringRef> own;
          QdMenuItemCopyPick(control, facts.nameAsPick, facts.label, &own);
          QdValueRelease(*r_pick);
          if (!QdStringFormat(r_pick, "%@|%@", own.get(), inner.get())) *r_pick = Empty();
          return;
        }
      }
    }
    control = static_cast<QdObject *>(control->getNext());
  } while (control != first);
}

}  // namespace

void QdStack::setupAsMenu(QdObject *itemRing, uint16_t width, uint16_t height) {
  menuFlags |= kQdStackMenuFlagIsMenu;
  setReceivesMessages(false);
  setFlag(false, kStackFlagResizable);
  rect.width = minWidth = maxWidth = width;
  rect.height = minHeight = maxHeight = height;
  controls = itemRing;

  QdCard *card = gTemplateCard != nullptr ? gTemplateCard->clone(false, false, this) : new QdCard;
  card->id = allocateObjectId();
  cards = nullptr;
  // appendCard makes a card current only while currentCard is null, so without this reset the new
  // card might not become the one the menu works on.
  currentCard = nullptr;
  appendCard(card);
  card->setReceivesMessages(false);
  card->setFlag(true, kQdObjectFlagShowBorder);
  // Clearing must come before the theme, which fills only slots without a colour or pattern.
  // Patterns survive the clearing and still keep the theme out of their slots.
  ClearColors(this);
  ApplyMenuTheme(this, card, itemRing);
  card->rect = QdRectangle{0, 0, rect.width, uint16_t(rect.height + verticalScroll)};

  if (QdObject *control = itemRing) {
    do {
      // Card entries name controls by id, so each item gets its id before it is entered on the
      // card.
      control->id = allocateObjectId();
      control->setReceivesMessages(false);
      QdObject *next = static_cast<QdObject *>(control->getNext());
      card->appendControl(control);
      control = next;
    } while (control != itemRing);
  }
}

void QdStack::setMenuItemOffset(uint32_t itemNumber, int32_t fallback) {
  QdControl *item = currentCard != nullptr && itemNumber != 0
                        ? ControlByNumber(currentCard, kQdChunkTypeButton, itemNumber)
                        : nullptr;
  // The offset is the item's middle: y 40 and height 20 give 50. Item number 0, a missing card or
  // a number beyond the last button gives the fallback.
  optionOffset = item != nullptr ? item->rect.y + item->rect.height / 2 : fallback;
}

// With no control under the pointer the focused one counts. A field reports its selected text and
// line, a button its pick and its number among the card's controls. Without a pick, as for a
// cascade button, r_item is not written, so its value means nothing then.
void QdStack::menuMouseUp(uint16_t button, QdStringRef *r_pick, uint16_t *r_item) {
  *r_pick = Empty();
  if (currentCard == nullptr) return;
  QdCard *card = currentCard;
  QdObject *item = card->getMouseControl();
  if (item == nullptr) item = card->getFocusedControl();
  // A disabled item cannot be picked; the release still reaches the card.
  if (item != nullptr && item->getFlag(kQdObjectFlagDisabled)) item = nullptr;
  QdMenuButtonFacts facts;
  QdAutoRef<QdStringRef> text;
  uint16_t line = 0;
  if (item != nullptr && gMenuItemServices->getFieldSelection(item, &text, &line)) {
    QdValueRelease(*r_pick);
    QdMenuItemCopyPick(item, false, text, r_pick);
    *r_item = line;
  } else if (item != nullptr && gMenuItemServices->getButtonFacts(item, &facts) &&
             facts.menuMode != kQdMenuModeCascade) {
    QdValueRelease(*r_pick);
    QdMenuItemCopyPick(item, facts.nameAsPick, facts.label, r_pick);
    *r_item = uint16_t(card->numberOfControl(kQdChunkTypeControl, item));
  }
  card->mouseUp(button, false);
}

void QdStack::menuKeyDown(QdStringRef key, uint32_t keyCode, QdStringRef *r_pick,
                          uint16_t *r_item) {
  *r_pick = Empty();
  if (currentCard == nullptr) return;
  QdCard *card = currentCard;
  if (!isMenu()) {
    card->keyDown(key, keyCode);
    return;
  }
  if (QdControl *item = card->getFocusedControl()) {
    QdMenuButtonFacts facts;
    const bool button = gMenuItemServices->getButtonFacts(item, &facts);
    QdValueRelease(*r_pick);
    QdMenuItemCopyPick(item, button && facts.nameAsPick, facts.label, r_pick);
    *r_item = uint16_t(card->numberOfControl(kQdChunkTypeControl, item));
  }
  // Handling the key may delete the card, so the handle is checked before the card is touched
  // again.
  QdObjectHandle held(card);
  card->keyDown(key, keyCode);
  if (held.isValid()) card->releaseKeyFocus();
}

// The flag is cleared once here because SearchShortcut leaves it alone when nothing matches. A
// disabled item still returns its pick, with the flag set.
void QdStack::findMenuItemByShortcut(uint32_t keyCode, QdStringRef *r_pick, bool *r_disabled) {
  *r_disabled = false;
  SearchShortcut(this, keyCode, 0, r_pick, r_disabled);
}

void QdStack::raiseWindow() {
  gStackWindowServices->raiseWindow(this);
}
