// The button class itself: construction and copies, the style and its reading, opening and
// closing, the hilite kept per card, icons, the mnemonic and the accelerator, names and
// numbers, the selected-line answers and the theme queries. Input is button_input.cpp, the
// record button_record.cpp.
#include "engine/controls/button.h"

#include <algorithm>

#include "engine/app/app.h"
#include "engine/controls/standard_icons.h"
#include "engine/image/image.h"
#include "engine/text/text.h"

namespace {

// With the shared-hilite flag in this set, a new button keeps one hilite for all cards, stored
// under card id 0, until something such as setStyle with the radio style clears the flag.
constexpr uint32_t kNewButtonFlags = kQdObjectFlagsDefault | kQdButtonFlagHiliteBorder |
                                     kQdButtonFlagHiliteFill | kQdButtonFlagArmBorder |
                                     kQdButtonFlagShowName | kQdButtonFlagSharedHilite |
                                     kQdButtonFlagAutoHilite | kQdObjectFlagTraversalOn |
                                     kQdButtonFlagAlignCenter | kQdButtonFlagDefaultMargins;

// The flags each style sets after the style, border, opacity, shadow and alignment bits were
// cleared.
struct StyleRow {
  uint32_t bits;
  uint32_t flags;
};

constexpr uint32_t kOpaque = kQdObjectFlagOpaque;
constexpr uint32_t kBorder = kQdObjectFlagShowBorder;
constexpr uint32_t kCentre = kQdButtonFlagAlignCenter;

// Codes 9 to 11 do not fit the three stored style bits, so transparent, shadow and opaque share
// bits 0 with the standard style and differ only in their flags. getStyle tells them apart by
// those flags, so a change to one of these rows must be matched there. A code without a case gets
// the standard row.
StyleRow StyleFlags(QdButtonStyle style) {
  switch (style) {
    case kQdButtonStyleRoundRectCode:
      return {kQdButtonBitsRoundRect, kOpaque | kBorder | kQdButtonFlagHiliteFill | kCentre};
    case kQdButtonStyleCheckBox:
      return {kQdButtonBitsCheckBox, 0};
    case kQdButtonStyleRadioButton:
      return {kQdButtonBitsRadio, 0};
    case kQdButtonStyleMenu:
    case kQdButtonStylePopup:
      return {kQdButtonBitsMenu, kOpaque | kBorder | kQdButtonFlagArmBorder | kCentre};
    case kQdButtonStyleOval:
      return {kQdButtonBitsOval, kQdButtonFlagHiliteFill};
    case kQdButtonStyleRectangle:
      return {kQdButtonBitsRectangle, kOpaque | kBorder | kQdButtonFlagHiliteBorder |
                                          kQdButtonFlagHiliteFill | kQdButtonFlagArmBorder |
                                          kCentre};
    case kQdButtonStyleTransparent:
      return {kQdButtonBitsStandard, kCentre};
    case kQdButtonStyleShadow:
      return {kQdButtonBitsStandard, kOpaque | kBorder | kQdObjectFlagShadow |
                                         kQdButtonFlagHiliteBorder | kQdButtonFlagHiliteFill |
                                         kQdButtonFlagArmBorder | kCentre};
    case kQdButtonStyleOpaque:
      return {kQdButtonBitsStandard,
              kOpaque | kQdButtonFlagHiliteFill | kQdButtonFlagArmBorder | kCentre};
    default:
      return {kQdButtonBitsStandard, kOpaque | kBorder | kQdButtonFlagHiliteBorder |
                                         kQdButtonFlagHiliteFill | kQdButtonFlagArmBorder |
                                         kCentre};
  }
}

// The 0-based start and the length of line n (1-based) of the text; a line beyond the last
// gives 0 and 0.
void FindLine(QdStringRef text, uint32_t n, uint32_t *r_start, uint32_t *r_length) {
  *r_start = 0;
  *r_length = 0;
  if (text == nullptr || n == 0) return;
  const uint32_t length = QdStringGetLength(text);
  uint32_t start = 0;
  // Each pass skips one line. In "Red\nGreen\nBlue" with n = 2 the single pass stops at index 3
  // and start becomes 4; the scan below then stops at 9, which gives start 4 and length 5.
  for (uint32_t line = 1; line < n; ++line) {
    uint32_t end = start;
    while (end < length && QdStringGetCharAtIndex(text, end) != '\n') ++end;
    // The text ran out before line n, so both results stay 0. A final line feed does open one
    // more, empty line: "A\n" with n = 2 gives start 2 and length 0.
    if (end >= length) return;
    start = end + 1;
  }
  uint32_t end = start;
  while (end < length && QdStringGetCharAtIndex(text, end) != '\n') ++end;
  *r_start = start;
  *r_length = end - start;
}

}  // namespace

uint8_t gButtonPressHilite = 0;
uint16_t gButtonPressTab = 0xFFFF;

QdButton::QdButton() {
  flags = kNewButtonFlags;
}

// Copies the settings and the per-card hilites but nothing tied to an open button: the entry
// field, tabs, menu stack, menu depth, pick callback and mouse-inside mark start at their
// defaults.
QdButton::QdButton(const QdButton &source)
    : QdControl(source),
      label(source.label),
      menuName(source.menuName),
      text(source.text),
      acceleratorText(source.acceleratorText),
      menuHistory(source.menuHistory),
      menuLines(source.menuLines),
      acceleratorKey(source.acceleratorKey),
      labelWidth(source.labelWidth),
      family(source.family),
      menuMouseButton(source.menuMouseButton),
      menuMode(source.menuMode),
      acceleratorModifiers(source.acceleratorModifiers),
      mnemonic(source.mnemonic),
      menuItemKind(source.menuItemKind),
      iconGravity(source.iconGravity),
      reportsItemNames(source.reportsItemNames),
      cardData(source.cardData) {
  // Each button deletes its own icon record, so the copy needs a separate one. Only the six ids
  // are taken; the image handle stays empty until resetIcon resolves it for the open copy.
  if (source.icons != nullptr) {
    icons = new QdButtonIcons;
    std::copy(source.icons->ids, source.icons->ids + 6, icons->ids);
  }
  // The copy is neither pressed, armed nor focused, whatever the source was doing. Its hilite bits
  // are set again from cardData when it opens.
  state &= ~(kQdButtonStateArmed | kQdButtonStateMenuOpen | kQdButtonStateDrawnDefault |
             kQdButtonStateMixed | kQdObjectStateHilited | kQdObjectStatePressed |
             kQdObjectStateFocused);
}

// Closing comes first because the last close still uses the icon record, the menu and the entry
// field. The call is bound to this class's close, as a derived part is already gone by now.
QdButton::~QdButton() {
  while (openCount != 0) close();
  delete icons;
  freeMenu(true);
  // Accelerators are dropped for each open stack as well as with a null stack, because
  // installAccelerators can register the button under a stack other than its own.
  for (QdStack *stack : gOpenStacks.getStacksBackToFront())
    gOpenStacks.removeAccelerators(this, stack);
  gOpenStacks.removeAccelerators(this, nullptr);
}

QdControl *QdButton::clone(bool place, uint32_t placement, bool offset) {
  QdButton *copy = new QdButton(*this);
  if (place) copy->placeNew(placement, false);
  return copy;
}

bool QdButton::acceptVisitor(QdObjectVisitor *visitor) {
  return visitor->onButton(this);
}

// The inverse of setStyle. Codes 1, 3, 4, 6 and 7 equal their stored bits and are returned
// directly; bits 5 are named by the stack's addressing mode, so the same button can answer menu in
// one stack and popup in another.
QdButtonStyle QdButton::getStyle() {
  switch (getStyleBits()) {
    case kQdButtonBitsMenu: {
      QdStack *stack = QdObjectFindStack(this);
      return stack != nullptr && stack->getHcAddressing() ? kQdButtonStylePopup
                                                          : kQdButtonStyleMenu;
    }
    case kQdButtonBitsStandard:
      // The order of the tests matters. A shadow button also has the border flag, so the shadow
      // must be tested before the border, and a button that is not opaque is transparent whatever
      // its other two flags say.
      if (!getFlag(kQdObjectFlagOpaque)) return kQdButtonStyleTransparent;
      if (getFlag(kQdObjectFlagShadow)) return kQdButtonStyleShadow;
      if (getFlag(kQdObjectFlagShowBorder)) return kQdButtonStyleStandard;
      return kQdButtonStyleOpaque;
    default:
      return QdButtonStyle(getStyleBits());
  }
}

void QdButton::setStyle(QdButtonStyle style) {
  flags &= ~(kQdButtonFlagStyleMask | kQdObjectFlagShowBorder | kQdObjectFlagOpaque |
             kQdObjectFlagShadow | kQdButtonFlagAlignMask);
  destroyEntryField();
  const StyleRow row = StyleFlags(style);
  flags |= row.bits | row.flags;
  // Radio buttons keep a hilite per card. Choosing another style later does not set the shared
  // flag again.
  if (style == kQdButtonStyleRadioButton) flags &= ~kQdButtonFlagSharedHilite;
  if (isComboBox()) createEntryField();
  // A closed button needs no tabs yet, since open splits them.
  if (isMenuButton() && menuMode == kQdButtonMenuTabbed && openCount != 0) splitTabs();
  resetLayer();
  layerRedrawAll();
}

// Opening binds the hilite of the current card; the first open also makes the button the
// card's default, installs the mnemonic and the accelerator and prepares a menu.
uint32_t QdButton::open() {
  // Taken before the base class opens the control, because afterwards the count is no longer 0.
  const bool first = openCount == 0;
  const uint32_t before = state & (kQdObjectStateHilited | kQdButtonStateMixed);
  const uint32_t count = QdControl::open();
  // Without the shared flag this looks up the entry of the stack's current card, or makes one that
  // is off, and moves it to the front. The stored value is a bool, so a mixed state does not
  // survive a new open.
  QdButtonCardHilite &entry = getCardDataFor(cardKeyFor(0));
  applyHiliteState(entry.hilite ? kQdHiliteOn : kQdHiliteOff);
  // A repeated open on a card with the same hilite keeps the icon already resolved.
  if (first || (state & (kQdObjectStateHilited | kQdButtonStateMixed)) != before) resetIcon();
  if (first) {
    if (getFlag(kQdButtonFlagDefault)) {
      setDefaultDrawing(true);
      if (QdCard *card = getOpenCard()) card->setDefaultButton(this);
    }
    installMnemonic();
    if (isComboBox())
      createEntryField();
    else if (isMenuButton() && menuMode == kQdButtonMenuTabbed)
      splitTabs();
    else if (menuMode != kQdButtonMenuComboBox && menuMode != kQdButtonMenuPopup &&
             menuMode != kQdButtonMenuOption && menuMode != kQdButtonMenuCascade)
      findMenu();
    // Only the first open registers the accelerator, and the last close removes it, so further
    // opens do not add it again.
    QdStack *stack = QdObjectFindStack(this);
    if (acceleratorKey != 0 && stack != nullptr)
      gOpenStacks.addAccelerator(this, stack, acceleratorKey, acceleratorModifiers);
  }
  return count;
}

uint32_t QdButton::close() {
  // The count is tested before the base class lowers it, so 1 means this is the last close.
  // Everything the first open set up is undone here while the button still counts as open.
  if (openCount == 1) {
    if (icons != nullptr) icons->image.reset();
    setDefaultDrawing(false);
    if (QdCard *card = getOpenCard()) card->forgetButton(this);
    removeMnemonic();
    tabs.clear();
    // The menu has to be closed before freeMenu may let its stack go.
    closeMenu(true, true);
    freeMenu(false);
    if (entryField != nullptr) {
      // Undo entries for the field are removed before the field is deleted, or the undo list would
      // keep referring to a dead object.
      QdUndoListRemoveObject(&gUndoList, entryField);
      destroyEntryField();
    }
    gOpenStacks.removeAccelerators(this, nullptr);
    mouseInside = false;
  }
  return QdControl::close();
}

// Per-card hilite.

uint32_t QdButton::currentCardId() {
  QdStack *stack = QdObjectFindStack(this);
  return stack != nullptr && stack->currentCard != nullptr ? stack->currentCard->id : 0;
}

// Translates a card id into the key used in cardData. With the shared flag each id gives 0;
// without it, id 0 gives the current card, so on card 1005 both 0 and 1005 give 1005. The result
// is 0 as well when there is no stack or current card.
uint32_t QdButton::cardKeyFor(uint32_t cardId) {
  if (getFlag(kQdButtonFlagSharedHilite)) return 0;
  return cardId != 0 ? cardId : currentCardId();
}

// Finds or creates the entry and moves it to the front, so even a read can add an entry and change
// the order: asking for C in A, B, C leaves C, A, B. The reference points into the vector and
// holds only until the next call that changes cardData.
QdButtonCardHilite &QdButton::getCardDataFor(uint32_t cardId) {
  auto found = std::find_if(cardData.begin(), cardData.end(),
                            [cardId](const QdButtonCardHilite &e) { return e.cardId == cardId; });
  if (found == cardData.end()) {
    cardData.insert(cardData.begin(), QdButtonCardHilite{cardId, false});
  } else if (found != cardData.begin()) {
    std::rotate(cardData.begin(), found, found + 1);
  }
  return cardData.front();
}

// Mixed sets the hilited bit too, so isHilited is true for both on and mixed.
void QdButton::applyHiliteState(uint8_t value) {
  state &= ~(kQdObjectStateHilited | kQdButtonStateMixed);
  if (value == kQdHiliteOn) state |= kQdObjectStateHilited;
  if (value == kQdHiliteMixed) state |= kQdObjectStateHilited | kQdButtonStateMixed;
}

// Stores the hilite without redrawing; setCardHiliteValue does the redraw when the result is true.
// The state word follows only if the button is open and the value concerns the card being shown,
// so setting another card's hilite changes just its entry.
bool QdButton::storeCardHilite(uint32_t cardId, uint8_t value) {
  const bool shared = getFlag(kQdButtonFlagSharedHilite);
  const uint32_t current = currentCardId();
  const uint32_t key = cardKeyFor(cardId);
  const bool onCurrent = shared || cardId == 0 || cardId == current;
  QdButtonCardHilite &entry = getCardDataFor(key);
  // On and mixed are both kept as true. Going from on to mixed therefore marks no property change,
  // yet still alters the state word below and returns true.
  const bool stored = value != kQdHiliteOff;
  if (entry.hilite != stored) {
    entry.hilite = stored;
    markPropertyChanged(kQdPropertyIdHilite);
  }
  if (openCount == 0 || !onCurrent) return false;
  const uint32_t before = state;
  applyHiliteState(value);
  return state != before;
}

bool QdButton::getCardHiliteValue(uint32_t cardId) {
  return getCardDataFor(cardKeyFor(cardId)).hilite;
}

void QdButton::setCardHiliteValue(uint32_t cardId, uint8_t value) {
  if (storeCardHilite(cardId, value)) {
    resetIcon();
    layerRedrawAll();
  }
}

// Keeps only the entry used last and files it under the new card id. The hilites of other cards
// are dropped.
void QdButton::rekeyCardData(uint32_t cardId) {
  if (cardData.empty()) return;
  cardData.resize(1);
  cardData.front().cardId = cardId;
}

void QdButton::pruneCardData() {
  // With sharing on, only the entry under key 0 is ever looked up, so the per-card ones can go.
  if (getFlag(kQdButtonFlagSharedHilite)) {
    cardData.erase(std::remove_if(cardData.begin(), cardData.end(),
                                  [](const QdButtonCardHilite &e) { return e.cardId != 0; }),
                   cardData.end());
    return;
  }
  QdStack *stack = QdObjectFindStack(this);
  if (stack == nullptr) return;
  // A button inside groups is shown by the cards that show its outermost group.
  QdObject *outer = this;
  while (outer->getOwner() != nullptr && outer->getOwner()->getChunkType() == kQdChunkTypeGroup)
    outer = outer->getOwner();
  const uint32_t shownId = outer->getId();
  cardData.erase(std::remove_if(cardData.begin(), cardData.end(),
                                [stack, shownId](const QdButtonCardHilite &e) {
                                  return !stack->cardContainsControl(e.cardId, shownId);
                                }),
                 cardData.end());
}

// Keeps the front entry only. Without sharing it is then filed under the current card, so its
// hilite carries over to that card.
void QdButton::resetCardData() {
  if (cardData.size() > 1) cardData.resize(1);
  if (!cardData.empty() && !getFlag(kQdButtonFlagSharedHilite))
    cardData.front().cardId = currentCardId();
}

// Returns handles rather than pointers, so a caller that triggers changes during its loop can see
// when a control has gone. The list is empty without an owner, a stack or a current card.
std::vector<QdObjectHandle> QdButton::collectSiblings(bool includeSelf) {
  std::vector<QdObjectHandle> others;
  QdObject *owner = getOwner();
  QdStack *stack = QdObjectFindStack(this);
  if (owner == nullptr || stack == nullptr || stack->currentCard == nullptr) return others;
  // The children of a group, else the controls on the card.
  if (owner->getChunkType() == kQdChunkTypeGroup) {
    for (QdObject *child : QdListRange<QdObject>(static_cast<QdGroup *>(owner)->children))
      if (child != this || includeSelf) others.emplace_back(child);
  } else {
    for (QdCardObjectEntry *entry : QdListRange<QdCardObjectEntry>(stack->currentCard->objects)) {
      QdObject *control = entry->control.get();
      if (control != nullptr && (control != this || includeSelf)) others.emplace_back(control);
    }
  }
  return others;
}

void QdButton::unhiliteFamily() {
  // Family 0 means that the button belongs to no family.
  if (family == 0) return;
  QdObject *owner = getOwner();
  QdStack *stack = QdObjectFindStack(this);
  if (owner == nullptr || stack == nullptr || stack->currentCard == nullptr) return;
  QdObjectHandle self(this);
  for (QdObjectHandle &handle : collectSiblings()) {
    QdObject *object = handle.get();
    // A card's list can hold controls with a different owner. Only buttons with the same owner and
    // family number count as one radio group.
    if (object == nullptr || object->getChunkType() != kQdChunkTypeButton ||
        object->getOwner() != owner)
      continue;
    QdButton *other = static_cast<QdButton *>(object);
    if (other->family != family) continue;
    other->setCardHiliteValue(0, kQdHiliteOff);
    // The loop goes on to read this button's family, so it stops if the button was deleted
    // meanwhile.
    if (!self.isValid()) return;
  }
}

// Icons.

void QdButton::resetIcon() {
  // Picks the icon for the present state, in the order disabled, armed, hilited, hover, then
  // visited or normal. Images are resolved only while the button is open.
  if (icons == nullptr || openCount == 0) return;
  uint32_t index;
  const bool hover = mouseInside && icons->ids[kQdButtonIconHover] != 0;
  if (getFlag(kQdObjectFlagDisabled)) {
    index = kQdButtonIconDisabled;
  } else if (isArmed()) {
    if (QdStackEventButtonIsDown(1))
      index = kQdButtonIconHilited;
    else
      index = hover ? kQdButtonIconHover : kQdButtonIconArmed;
  } else if (isHilited()) {
    index = kQdButtonIconHilited;
  } else if (hover) {
    index = kQdButtonIconHover;
  } else {
    index = getStateFlag(kQdButtonStateVisited) ? kQdButtonIconVisited : kQdButtonIconNormal;
  }
  // A state without an icon of its own falls back to the normal one. If that is 0 too, the button
  // shows no image.
  if (icons->ids[index] == 0) index = kQdButtonIconNormal;
  const uint32_t id = icons->ids[index];
  QdObject *current = icons->image.get();
  // Matching ids skip the lookup. setIconId therefore resets the handle before it calls resetIcon.
  if (current != nullptr && current->getId() == id) return;
  icons->image.reset();
  if (id == 0) return;
  QdObject *image = gPatternImages->resolveImageById(this, id);
  if (image != nullptr) icons->image = QdObjectHandle(image);
}

QdImage *QdButton::getIconImage() const {
  if (icons == nullptr) return nullptr;
  QdObject *image = icons->image.get();
  return image != nullptr && image->getChunkType() == kQdChunkTypeImage
             ? static_cast<QdImage *>(image)
             : nullptr;
}

void QdButton::setIconId(uint32_t index, uint32_t id) {
  if (index > kQdButtonIconHover) return;
  if (icons == nullptr) icons = new QdButtonIcons;
  if (icons->ids[index] != id) {
    icons->ids[index] = id;
    // Storing a changed id turns the icon display on as long as one of the six is not 0. Storing
    // the id already there leaves the flags alone.
    const bool any = std::any_of(icons->ids, icons->ids + 6, [](uint32_t v) { return v != 0; });
    if (any) {
      flags |= kQdButtonFlagHasIcons | kQdButtonFlagShowIcon;
      icons->image.reset();
      resetIcon();
    } else {
      flags &= ~(kQdButtonFlagHasIcons | kQdButtonFlagShowIcon);
    }
  }
  // Also reached when the record was just created and the id given was 0, so no button keeps a
  // record of six zeros.
  if (!std::any_of(icons->ids, icons->ids + 6, [](uint32_t v) { return v != 0; })) {
    delete icons;
    icons = nullptr;
    flags &= ~kQdButtonFlagHasIcons;
  }
  layerRedrawAll();
}

bool QdButton::imageChanged(QdObject *image, bool deleted) {
  if (icons == nullptr || !icons->image.refersTo(image)) return false;
  if (deleted) icons->image.reset();
  layerRedrawAll();
  return true;
}

// Mnemonic and accelerator.

QdAutoRef<QdStringRef> QdButton::getLabelOrName() const {
  // A combo box's label is what its entry field holds.
  const_cast<QdButton *>(this)->syncComboText();
  // An empty label counts as unset, because setLabel sets this flag only for text that is not
  // empty; the name is shown instead.
  if (getFlag(kQdButtonFlagLabelSet) && label.get() != nullptr) return label;
  QdStringRef name_text = getName() != nullptr ? QdNameGetString(getName()) : kQdEmptyString;
  return QdAutoRef<QdStringRef>::Retained(name_text);
}

void QdButton::installMnemonic() {
  if (openCount == 0 || mnemonic == 0 || getFlag(kQdObjectFlagDisabled)) return;
  QdAutoRef<QdStringRef> shown = getLabelOrName();
  // The mnemonic is a 1-based position in the shown text, and one past its end installs nothing.
  // For "Save" with mnemonic 3 the character at index 2 is taken, so the key is "v".
  if (shown.get() == nullptr || QdStringGetLength(shown.get()) < mnemonic) return;
  QdStack *stack = QdObjectFindStack(this);
  if (stack == nullptr) return;
  const uint32_t key = QdKeyCodeToLower(QdStringGetCharAtIndex(shown.get(), mnemonic - 1u));
  stack->addMnemonic(this, key);
}

void QdButton::removeMnemonic() {
  QdStack *stack = QdObjectFindStack(this);
  if (stack != nullptr) stack->removeMnemonic(this);
}

void QdButton::installAccelerators(QdStack *stack) {
  if (acceleratorKey != 0 && stack != nullptr)
    gOpenStacks.addAccelerator(this, stack, acceleratorKey, acceleratorModifiers);
}

void QdButton::removeAccelerators(QdStack *stack) {
  gOpenStacks.removeAccelerators(this, stack);
}

// The default button.

void QdButton::setDefaultDrawing(bool on) {
  if (on == getStateFlag(kQdButtonStateDrawnDefault)) return;
  // The old border width is read before the flag changes, so the layer can be told what outset it
  // had until now.
  const int16_t outset = int16_t(getFocusBorderWidth());
  setStateFlag(on, kQdButtonStateDrawnDefault);
  layerOutsetChanged(outset);
}

QdCard *QdButton::getOpenCard() const {
  QdStack *stack = QdObjectFindStack(const_cast<QdButton *>(this));
  return stack != nullptr ? stack->currentCard : nullptr;
}

// With the flag an open button becomes its card's default button, without it the card forgets
// it.
void QdButton::setDefault(bool on) {
  if (!changeFlag(on, kQdButtonFlagDefault)) return;
  // While closed only the flag is stored; the first open then registers the button with the card.
  if (openCount == 0 || getStateFlag(kQdButtonStateDrawnDefault) == on) return;
  if (QdCard *card = getOpenCard()) {
    if (on)
      card->setDefaultButton(this);
    else
      card->forgetButton(this);
  }
  setDefaultDrawing(on);
}

void QdButton::setLabel(QdStringRef newLabel) {
  // Typed text is taken into the label first, so the comparison below is made against what a combo
  // box really shows.
  syncComboText();
  if (label.get() != nullptr && newLabel != nullptr &&
      QdStringIsEqualTo(label.get(), newLabel, kQdStringOptionCompareExact))
    return;
  label = QdAutoRef<QdStringRef>::Retained(newLabel);
  setFlag(newLabel != nullptr && !QdStringIsEmpty(newLabel), kQdButtonFlagLabelSet);
  setEntryFieldText(newLabel);
  // The mnemonic key is a character of the label or name, so a new label can mean a new key and
  // the old one must go first.
  removeMnemonic();
  installMnemonic();
  layerRedrawAll();
}

// Names, numbers and hit test.

QdControl *QdButton::findByNumber(QdChunkType type, int16_t *io_count) {
  if (type == kQdChunkTypeMenu && !(isMenuButton() && menuMode == kQdButtonMenuPulldown))
    return nullptr;
  if (type == kQdChunkTypeMenu) {
    // The count says how many matches to skip: at 0 this button is the one wanted. It is lowered
    // in either case so that the search can go on with the next control.
    const bool found = *io_count == 0;
    *io_count -= 1;
    return found ? this : nullptr;
  }
  return QdControl::findByNumber(type, io_count);
}

QdControl *QdButton::findByName(QdChunkType type, QdStringRef searched) {
  if (type == kQdChunkTypeMenu) {
    if (!(isMenuButton() && menuMode == kQdButtonMenuPulldown)) return nullptr;
    return QdObjectNameMatches(searched, kQdChunkTypeMenu, QdNameGetString(getName())) ? this
                                                                                       : nullptr;
  }
  return QdControl::findByName(type, searched);
}

QdControl *QdButton::findById(QdChunkType type, uint32_t controlId, bool alternate) {
  if (type == kQdChunkTypeMenu) {
    if (!(isMenuButton() && menuMode == kQdButtonMenuPulldown)) return nullptr;
    // Pulldown buttons act as menus for scripts but have no separate menu ids, so the base class
    // matches them as buttons.
    type = kQdChunkTypeButton;
  }
  return QdControl::findById(type, controlId, alternate);
}

bool QdButton::countUpTo(QdChunkType type, QdObject *stop, int16_t *io_count) {
  if (type == kQdChunkTypeMenu) {
    if (!(isMenuButton() && menuMode == kQdButtonMenuPulldown)) return false;
    *io_count += 1;
    // Counts this menu and reports whether it is the one at which counting stops, so the total
    // includes that object.
    return stop == this;
  }
  return QdControl::countUpTo(type, stop, io_count);
}

bool QdButton::isInRectangle(const QdRectangle &area) {
  if (!isMenuButton() || menuMode != kQdButtonMenuTabbed ||
      getEffectiveTool() == kQdToolNumberPointer)
    return QdControl::isInRectangle(area);
  if ((flags & kQdObjectFlagVisible) == 0 && !showsInvisibleObjects()) return false;
  // Only the row of tabs along the top takes the mouse.
  float ascent = 0, descent = 0;
  getFontMetrics(&ascent, &descent);
  QdRectangle row = rect;
  row.height = uint16_t(std::min<int32_t>(rect.height, int32_t(ascent) + 8));
  QdRectangle saved = rect;
  // The overlap test works on the button's own rectangle, which is therefore narrowed for the call
  // and must be put back before returning. With an ascent of 12.6 the row is 20 high, or less in a
  // lower button.
  rect = row;
  const bool hit = overlaps(area);
  rect = saved;
  return hit;
}

// The selected text, line and chunk of the script functions.

bool QdButton::getSelectedText(QdStringRef *r_text) {
  if (isMenuButton() && menuMode == kQdButtonMenuComboBox) {
    *r_text = static_cast<QdStringRef>(QdValueRetain(getLabelOrName().get()));
    return true;
  }
  uint32_t start, length;
  // An empty line and a line beyond the end both have length 0 and give the empty string.
  FindLine(text.get(), menuHistory, &start, &length);
  if (length == 0) {
    *r_text = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
    return true;
  }
  return QdStringCopySubstring(text.get(), QdRangeMake(start, length), r_text);
}

bool QdButton::getSelectedLine(QdStringRef *r_text) {
  return QdStringFormat(r_text, "line %d of button %d", int(menuHistory), int(getNumber(0)));
}

bool QdButton::getSelectedChunk(QdStringRef *r_text) {
  uint32_t start, length;
  FindLine(text.get(), menuHistory, &start, &length);
  return QdStringFormat(r_text, "char %d to %d of button %d", int(start + 1), int(start + length),
                        int(getNumber(0)));
}

// Theme queries.

uint32_t QdButton::getThemeControlType() const {
  // An explicitly set theme class wins over everything. The check box and radio styles come next,
  // ahead of the menu item kind, and the menu mode decides only for menu buttons that are not menu
  // items.
  if (themeClass != 0) return themeClass;
  if (getStyleBits() == kQdButtonBitsCheckBox) return 2;
  if (getStyleBits() == kQdButtonBitsRadio) return 3;
  if (!isMenuButton() && menuItemKind == 0) return 1;
  if (menuItemKind != 0) return 9;
  switch (menuMode) {
    case kQdButtonMenuTabbed:
      return 5;
    case kQdButtonMenuPulldown:
      return 12;
    case kQdButtonMenuPopup:
      return 14;
    case kQdButtonMenuOption:
      return 11;
    case kQdButtonMenuComboBox:
      return 13;
    default:
      return 9;
  }
}

uint32_t QdButton::getThemeControlState() const {
  uint32_t result = QdControl::getThemeControlState();
  if (getFlag(kQdButtonFlagDefault)) result |= 0x40;
  if ((state & kQdObjectStateSelected) != 0 && QdStackEventButtonIsDown(1)) result |= 0x20;
  return result;
}

bool QdButton::hasMenu() const {
  // One sign is enough: a menu name, a live menu stack or the menu style. A button of another
  // style can thus have a menu.
  return (menuName.get() != nullptr && !QdNameIsEmpty(menuName.get())) || menuStack.isValid() ||
         isMenuButton();
}

namespace {

QdImage *gRadioImages[4] = {nullptr, nullptr, nullptr, nullptr};

}  // namespace

void QdButtonCreateBuiltinImages() {
  for (uint32_t i = 0; i < 4; ++i) {
    // Filled slots are skipped, so repeated calls create only what is absent and never leak an
    // image.
    if (gRadioImages[i] != nullptr) continue;
    QdImage *image = new QdImage;
    image->setFlag(false, kQdObjectFlagVisible);
    // A failed decode clears the pending error and leaves the slot null; the other images are
    // still made, and a later request tries this one again.
    if (!image->setEncodedBytes(kQdRadioImages[i].png, uint32_t(kQdRadioImages[i].size))) {
      QdErrorReset();
      delete image;
      continue;
    }
    image->rect = QdRectangle{0, 0, 16, 16};
    image->open();
    gRadioImages[i] = image;
  }
}

void QdButtonDestroyBuiltinImages() {
  for (QdImage *&image : gRadioImages) {
    if (image == nullptr) continue;
    // Balances the open made at creation. The loop variable is a reference, so the slot itself
    // becomes null and the images can be created again.
    image->close();
    delete image;
    image = nullptr;
  }
}

QdImage *QdButtonGetRadioImage(bool hilited, bool pressed) {
  // Hilited counts 2 and pressed 1, so a pressed button that is on uses slot 3. This must match
  // the order of the embedded images.
  const uint32_t index = (hilited ? 2 : 0) + (pressed ? 1 : 0);
  if (gRadioImages[index] == nullptr) QdButtonCreateBuiltinImages();
  // Null if the image could not be decoded.
  return gRadioImages[index];
}
