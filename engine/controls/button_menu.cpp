// The menus of menu buttons: finding the stack a button names as its menu, building a menu
// stack of item buttons from the button's text (one item a line, cascades by depth, up to 30
// levels) and laying each level out, freeing it on change, and answering what stacks used as
// menus ask of the buttons that are their items.
#include <algorithm>
#include <string>

#include "engine/controls/button.h"
#include "engine/controls/draw/button_draw.h"
#include "engine/controls/menu_string.h"
#include "engine/script/script.h"
#include "engine/text/text.h"

namespace {

// Sizes levels_, so the deepest index is 29; addItem refuses to step past it and puts deeper items
// into the level already open.
constexpr uint32_t kMaxLevels = 30;

// The flags every built item starts with.
// Items take the keyboard focus as the menu's keys move it.
constexpr uint32_t kItemFlags =
    kQdObjectFlagVisible | kQdObjectFlagTraversalOn | kQdObjectFlagThreeD | kQdObjectFlagOpaque |
    kQdButtonBitsRectangle | kQdButtonFlagArmBorder | kQdButtonFlagAutoArm |
    kQdButtonFlagSharedHilite | kQdButtonFlagShowName | kQdButtonFlagShowHilite;

// Spells an item's shortcut as it is shown at the right of the menu line: the modifiers in the
// fixed order Ctrl, Alt, Shift, then the key's name if it has one, else the key as a character.
// Modifiers 0x3 with key 'S' give "Ctrl+Shift+S". If the string can't be created the result is the
// empty string, not null.
QdAutoRef<QdStringRef> AcceleratorTextFor(const QdMenuItem &item) {
  std::u16string text;
  auto append = [&text](const char *ascii) {
    for (const char *c = ascii; *c != 0; ++c) text.push_back(char16_t(*c));
  };
  if ((item.acceleratorModifiers & 0x2) != 0) append("Ctrl+");
  if ((item.acceleratorModifiers & 0x4) != 0) append("Alt+");
  if ((item.acceleratorModifiers & 0x1) != 0) append("Shift+");
  if (item.acceleratorName.get() != nullptr && !QdStringIsEmpty(item.acceleratorName.get())) {
    for (uint32_t i = 0; i < QdStringGetLength(item.acceleratorName.get()); ++i)
      text.push_back(QdStringGetCharAtIndex(item.acceleratorName.get(), i));
  } else {
    uint32_t key = item.acceleratorKey;
    // Codes from 0x1000000 to 0x1FFFFFF carry a character in their low 21 bits: 0x10020AC becomes
    // 0x20AC.
    if (key > 126) key = key >= 0x1000000 && key <= 0x1FFFFFF ? (key & 0x1FFFFF) : 0;
    if (key >= 0x10000) {
      // Characters past 0xFFFF need two UTF-16 units: 0x1F600 leaves 0xF600, which splits into
      // 0xD83D and 0xDE00.
      key -= 0x10000;
      text.push_back(char16_t(0xD800 + (key >> 10)));
      text.push_back(char16_t(0xDC00 + (key & 0x3FF)));
    } else {
      text.push_back(char16_t(key));
    }
  }
  QdStringRef string = nullptr;
  if (!QdStringCreateWithChars(text.data(), uint32_t(text.size()), &string))
    return QdAutoRef<QdStringRef>::Retained(kQdEmptyString);
  return QdAutoRef<QdStringRef>(string);
}

// Works on a copy, so the item's own string is untouched. If the new string can't be created, the
// given text comes back unchanged with a reference of its own.
QdAutoRef<QdStringRef> Replace(QdStringRef text, char16_t from, char16_t to) {
  std::u16string chars(QdStringGetLength(text), u'\0');
  for (size_t i = 0; i < chars.size(); ++i) {
    chars[i] = QdStringGetCharAtIndex(text, uint32_t(i));
    if (chars[i] == from) chars[i] = to;
  }
  QdStringRef string = nullptr;
  if (!QdStringCreateWithChars(chars.data(), uint32_t(chars.size()), &string))
    return QdAutoRef<QdStringRef>::Retained(text);
  return QdAutoRef<QdStringRef>(string);
}

}  // namespace

// Builds the menu stacks of one button from its parsed text.
class QdButtonMenuBuilder : public QdMenuBuilder {
 public:
  // Level 0 belongs to the button itself; deeper levels belong to the item that opened them.
  explicit QdButtonMenuBuilder(QdButton *button, uint32_t itemFlags)
      : button_(button), itemFlags_(itemFlags) {
    levels_[0].owner = button;
  }

  // Adds one parsed line to the level its depth asks for. A deeper line opens one level under the
  // last item added, a shallower one first finishes the levels below it. One call opens at most
  // one level, so a first jump from depth 0 to 3 lands on level 1.
  void addItem(const QdMenuItem &item) override {
    const uint32_t depth = item.depth;
    // Without an item in the current level there is nothing to hang a submenu on, so an indented
    // first line stays at level 0.
    if (depth > 0 && level_ < depth && level_ + 1 < kMaxLevels && levels_[level_].ring != nullptr) {
      // The ring is circular and starts at the first item, so the one before it is the last item
      // added.
      QdButton *owner = static_cast<QdButton *>(levels_[level_].ring->getPrev());
      ++level_;
      // A level is reused by each submenu at that depth; clearing it drops the ring, widths and
      // radio group of the one finished before.
      levels_[level_] = Level{};
      levels_[level_].owner = owner;
    }
    while (depth < level_) finishLevel();
    Level &level = levels_[level_];
    QdButton *entry = new QdButton;
    // The item is named by its tag when it has one, so what is reported can differ from the label
    // shown.
    QdStringRef name = QdStringIsEmpty(item.tag.get()) ? item.label.get() : item.tag.get();
    QdAutoRef<QdNameRef> itemName;
    QdNameCreate(name, &itemName);
    entry->setNameRef(itemName.get());
    entry->label = Replace(item.label.get(), '\t', ' ');
    entry->menuMouseButton = button_->menuMouseButton;
    entry->menuItemKind = 1;
    entry->themeClass = 9;
    entry->parent = QdObjectHandle(level.owner);
    entry->appendTo(reinterpret_cast<QdListNode **>(&level.ring));
    // A separator returns early: it gets no label, mark or accelerator and doesn't count towards
    // the widths.
    if (QdStringGetLength(name) != 0 && QdStringGetCharAtIndex(name, 0) == '-') {
      entry->flags = kQdObjectFlagVisible | kQdObjectFlagThreeD | kQdObjectFlagShowBorder |
                     kQdObjectFlagDisabled | kQdButtonBitsRectangle;
      entry->rect.height = 2;
      entry->menuItemKind = 2;
      // Radio items use the group as their family, so a separator starts a new set: radios before
      // the first one are family 1, those after it family 2.
      ++level.group;
      return;
    }
    entry->flags = itemFlags_;
    entry->setFlag(!QdStringIsEmpty(entry->label.get()), kQdButtonFlagLabelSet);
    entry->rect.height = uint16_t(textHeight() + 4);
    if ((item.flags & kQdMenuItemDisabled) != 0) entry->flags |= kQdObjectFlagDisabled;
    // An item's check mark is its hilite on card 0.
    if ((item.flags & kQdMenuItemChecked) != 0) entry->getCardDataFor(0).hilite = true;
    // Replaces the style from itemFlags_, so a radio item stays one even in a menu whose other
    // items are check boxes.
    if ((item.flags & kQdMenuItemRadio) != 0) {
      entry->family = level.group;
      entry->flags = (entry->flags & ~kQdButtonFlagStyleMask) | kQdButtonBitsRadio;
    }
    if (button_->menuMode != kQdButtonMenuOption) entry->mnemonic = uint8_t(item.mnemonic);
    // A bare character key needs Ctrl or Alt; Shift alone is not enough. A key given by name
    // counts without modifiers.
    const bool accelerated =
        (item.acceleratorKey != 0 && (item.acceleratorModifiers & 0x6) != 0) ||
        (item.acceleratorName.get() != nullptr && !QdStringIsEmpty(item.acceleratorName.get()));
    if (button_->menuMode == kQdButtonMenuPulldown && accelerated) {
      // The key is registered in lower case, while the text shown is made from the item as it was
      // parsed.
      const uint32_t key = QdKeyCodeToLower(item.acceleratorKey);
      // With no stack to register on, the item still shows its accelerator text.
      QdStack *stack = QdObjectFindStack(button_);
      if (stack != nullptr)
        gOpenStacks.addAccelerator(button_, stack, key, item.acceleratorModifiers);
      entry->acceleratorKey = uint16_t(key);
      entry->acceleratorModifiers = item.acceleratorModifiers;
      entry->acceleratorText = AcceleratorTextFor(item);
    }
    level.widestLabel = std::max(level.widestLabel, measure(entry->label.get()));
    if (entry->acceleratorText.get() != nullptr)
      level.widestAccelerator =
          std::max(level.widestAccelerator, measure(entry->acceleratorText.get()));
  }

  // Closes what is still open, deepest level first, since each submenu can widen its parent. The
  // flag is set before markReportNames, which copies it from the button to the items.
  void end(bool anyTag) override {
    button_->reportsItemNames = anyTag;
    while (level_ > 0) finishLevel();
    finishLevel();
    if (QdObject *stack = button_->menuStack.get()) markReportNames(static_cast<QdStack *>(stack));
  }

 private:
  // One menu under construction. The widths grow with each item and are read when the level is
  // finished.
  struct Level {
    QdObject *owner = nullptr;
    QdObject *ring = nullptr;
    int32_t widestLabel = 0;
    int32_t widestAccelerator = 0;
    uint16_t group = 1;
  };

  int32_t textHeight() const {
    return int32_t(QdButtonFontAscent(button_) + QdButtonFontDescent(button_));
  }
  // Items are measured in the button's font, unscaled; a null text is 0 wide.
  int32_t measure(QdStringRef text) const {
    if (text == nullptr) return 0;
    return gTextDrawing->measureTextSubstring(button_->getFont(), text, 0, QdStringGetLength(text),
                                              QdGAffineTransform{1, 0, 0, 1, 0, 0});
  }

  // Goes down through submenus too, as a pick can come from any level.
  void markReportNames(QdStack *stack) {
    for (QdObject *item : QdListRange<QdObject>(stack->controls)) {
      if (item->getChunkType() != kQdChunkTypeButton) continue;
      QdButton *entry = static_cast<QdButton *>(item);
      entry->reportsItemNames = button_->reportsItemNames;
      if (QdObject *sub = entry->menuStack.get()) markReportNames(static_cast<QdStack *>(sub));
    }
  }

  // Turns the current level into a menu stack and steps up to its parent.
  void finishLevel() {
    // The width comes first, then the items are stacked from top to bottom, then the ring is
    // handed to a new stack. At level 0 level_ stays as it is, so the last call in end() closes
    // the button's own menu.
    Level &level = levels_[level_];
    // findMenu gives the items the check box style when a line asks for a mark; the whole menu
    // then leaves room for marks.
    const bool marked = (itemFlags_ & kQdButtonFlagStyleMask) == kQdButtonBitsCheckBox;
    // Labels 80 wide and accelerators 40 wide give 132; margins of 4 on each side make 140, and
    // marks add 4 + 13 for 157. With an offset of 2 the stack is 161 wide.
    int32_t width = level.widestLabel + level.widestAccelerator + 12;
    const bool macList = gLookAndFeel == kQdLookMacintosh;
    const int32_t offset = macList ? 1 : 2;
    width += button_->leftMargin + button_->rightMargin;
    if (marked) width += button_->leftMargin + 13;
    if (button_->menuMode == kQdButtonMenuOption && macList)
      width = std::max<int32_t>(width, int32_t(button_->rect.width) - button_->rect.height - 12);
    // With offset 2, items 18 high around a separator sit at 2, 22 and 26, and the stack is 46
    // high: a separator takes 2 above, 2 for itself and 2 below.
    int32_t y = offset;
    if (level.ring != nullptr) {
      for (QdObject *item : QdListRange<QdObject>(level.ring)) {
        QdButton *entry = static_cast<QdButton *>(item);
        const bool separator = entry->menuItemKind == 2;
        if (separator) y += 2;
        entry->rect = {int16_t(offset), int16_t(y), uint16_t(width), entry->rect.height};
        y += entry->rect.height;
        if (separator) y += 2;
      }
    }
    QdStack *stack = QdModeCreateStack();
    stack->parent = QdObjectHandle(level.owner);
    stack->setupAsMenu(level.ring, uint16_t(width + 2 * offset), uint16_t(y + offset));
    stack->menuFlags |= kQdStackMenuFlagTextMenu;
    stack->addMenuOwner(level.owner);
    if (gDispatch != nullptr) gDispatch->addMenuStack(stack);
    // The cast holds at every level: the owner is the builder's button or an item that addItem
    // made.
    QdButton *owner = static_cast<QdButton *>(level.owner);
    owner->menuStack = QdObjectHandle(stack);
    // The item that opened this level now becomes a cascade. Its style bits give way to the menu
    // style, so under marks its left margin grows by the room a mark takes, keeping its label in
    // line with its neighbours.
    if (level_ > 0) {
      owner->flags = (owner->flags & ~kQdButtonFlagStyleMask) | kQdButtonBitsMenu;
      owner->menuMode = kQdButtonMenuCascade;
      if (marked) owner->leftMargin = int16_t(owner->leftMargin + button_->leftMargin + 13);
      Level &parent = levels_[level_ - 1];
      // Must happen before the parent is finished, as its width is fixed then.
      parent.widestLabel = std::max(parent.widestLabel, measure(owner->label.get()) + 16);
      --level_;
    }
  }

  QdButton *button_;
  uint32_t itemFlags_;
  uint32_t level_ = 0;
  Level levels_[kMaxLevels];
};

// Returns whether the button has a menu stack. A button with a menu name borrows an existing stack
// and never builds one; without a name the stack is built from the text and kept until freeMenu
// drops it.
bool QdButton::findMenu(bool keep) {
  if (menuName.get() != nullptr && !QdNameIsEmpty(menuName.get())) {
    if (!menuStack.isValid()) {
      QdStack *own = QdObjectFindStack(this);
      // The lock is a count held just for the lookup; each raise needs its matching drop.
      ++gErrorLock;
      QdStack *found = own != nullptr ? own->findStackByName(menuName.get()) : nullptr;
      --gErrorLock;
      if (found != nullptr) {
        menuStack = QdObjectHandle(found);
        found->addMenuOwner(this);
      }
    }
    return menuStack.isValid();
  }
  // A cascade item of a built menu holds its submenu, built with the menu.
  if (menuItemKind != 0 && menuStack.isValid()) return true;
  if (!isMenuButton() || text.get() == nullptr || QdStringIsEmpty(text.get())) return false;
  // Tabs are drawn in the button and have no stack, so the answer is false although the text was
  // used.
  if (menuMode == kQdButtonMenuTabbed) {
    splitTabs();
    return false;
  }
  if (menuStack.isValid()) return true;
  // Combo boxes and option menus under the Windows 95 look list their lines in a field.
  if (menuMode == kQdButtonMenuComboBox ||
      (menuMode == kQdButtonMenuOption && gLookAndFeel == kQdLookWindows95))
    return buildListMenu();
  // The button's disabled flag is copied when the menu is built, so each item except separators
  // starts out disabled with it.
  uint32_t itemFlags = kItemFlags | (flags & kQdObjectFlagDisabled);
  const uint32_t length = QdStringGetLength(text.get());
  // Looks for "!" or "(!" at the start of a line. One such line is enough to make check boxes of
  // the menu's items, so in "Plain\n!Bold" both lines get room for a mark. A "!" inside a line
  // doesn't count.
  for (uint32_t i = 0; i < length; ++i) {
    if (i == 0 || QdStringGetCharAtIndex(text.get(), i - 1) == '\n') {
      const uint16_t c = QdStringGetCharAtIndex(text.get(), i);
      const uint16_t d = i + 1 < length ? QdStringGetCharAtIndex(text.get(), i + 1) : 0;
      if (c == '!' || (c == '(' && d == '!')) {
        itemFlags = (itemFlags & ~kQdButtonFlagStyleMask) | kQdButtonBitsCheckBox;
        break;
      }
    }
  }
  QdButtonMenuBuilder builder(this, itemFlags);
  QdMenuStringParse(text.get(), &builder, menuMode);
  tabs.clear();
  (void)keep;
  return menuStack.isValid();
}

// Lets go of the menu unless it is open. A borrowed stack just loses this button as an owner; a
// built one is deleted with its submenus and accelerators.
void QdButton::freeMenu(bool force) {
  if (getStateFlag(kQdButtonStateMenuOpen) || !menuStack.isValid()) return;
  QdStack *stack = static_cast<QdStack *>(menuStack.get());
  const bool named = menuName.get() != nullptr && !QdNameIsEmpty(menuName.get());
  if (!named) {
    // Items of a built menu have no text of their own, so an unforced call leaves their submenu
    // alone.
    if (!force && (text.get() == nullptr || QdStringIsEmpty(text.get()))) return;
    gOpenStacks.removeAccelerators(this, nullptr);
    stack->removeMenuOwner(this);
    freeBuiltStack(stack);
  } else {
    stack->removeMenuOwner(this);
  }
  menuStack.reset();
}

// Clearing the name as well keeps findMenu from looking the stack up again.
void QdButton::forgetReferenceTo(QdObject *object) {
  if (!menuStack.refersTo(object)) return;
  if (gDispatch != nullptr && gDispatch->menuObject.refersTo(this)) gDispatch->clearMenuObject();
  menuName = QdAutoRef<QdNameRef>::Retained(kQdEmptyName);
  menuStack.reset();
}

// A built stack goes with the submenus of its cascade items.
void QdButton::freeBuiltStack(QdStack *stack) {
  for (QdObject *item : QdListRange<QdObject>(stack->controls)) {
    if (item->getChunkType() != kQdChunkTypeButton) continue;
    QdButton *entry = static_cast<QdButton *>(item);
    if (QdObject *sub = entry->menuStack.get()) {
      // The handle is cleared before the submenu goes, so the item never refers to a stack that is
      // being freed.
      entry->menuStack.reset();
      freeBuiltStack(static_cast<QdStack *>(sub));
    }
  }
  if (gDispatch != nullptr) gDispatch->removeMenuStack(stack);
  stack->parent.reset();
  stack->scheduleDeletion(false);
}

// Each line is a tab, empty ones included: "A\n" gives "A" and an empty tab, as start may equal
// the length once. Empty text gives none.
void QdButton::splitTabs() {
  tabs.clear();
  const uint32_t length = text.get() != nullptr ? QdStringGetLength(text.get()) : 0;
  uint32_t start = 0;
  while (length != 0 && start <= length) {
    uint32_t end = start;
    while (end < length && QdStringGetCharAtIndex(text.get(), end) != '\n') ++end;
    QdStringRef line = nullptr;
    if (QdStringCopySubstring(text.get(), QdRangeMake(start, end - start), &line))
      tabs.emplace_back(line);
    start = end + 1;
  }
}

// What stacks used as menus ask of their item buttons.
namespace {

class ButtonMenuItemServices : public QdMenuItemServices {
 public:
  bool getButtonFacts(QdObject *object, QdMenuButtonFacts *r_facts) override {
    if (object == nullptr || object->getChunkType() != kQdChunkTypeButton) return false;
    QdButton *button = static_cast<QdButton *>(object);
    r_facts->label = button->getLabelOrName();
    r_facts->acceleratorKey = button->acceleratorKey;
    r_facts->acceleratorModifiers = button->acceleratorModifiers;
    r_facts->menuMode = button->menuMode;
    r_facts->nameAsPick = button->reportsItemNames;
    QdObject *sub = button->menuStack.get();
    r_facts->menuStack = sub != nullptr ? sub->asStack() : nullptr;
    return true;
  }
  bool copyMenuText(QdObject *object, QdStringRef *r_text) override {
    if (object == nullptr || object->getChunkType() != kQdChunkTypeButton) return false;
    QdButton *button = static_cast<QdButton *>(object);
    // The caller gets a reference of its own, and the empty string when the button has no text.
    QdStringRef text = button->text.get() != nullptr ? button->text.get() : kQdEmptyString;
    *r_text = static_cast<QdStringRef>(QdValueRetain(text));
    return true;
  }
  // The pick of a list is the text of its first hilited line.
  bool getFieldSelection(QdObject *object, QdStringRef *r_text, uint16_t *r_line) override {
    if (object == nullptr || object->getChunkType() != kQdChunkTypeField) return false;
    QdField *field = static_cast<QdField *>(object);
    const std::vector<uint32_t> lines = field->getHilitedLines();
    if (lines.empty()) return false;
    const uint32_t line = lines.front();
    QdStringRef text = field->getSelectedText();
    if (text == nullptr) return false;
    *r_text = text;
    *r_line = uint16_t(std::min<uint32_t>(line, UINT16_MAX));
    return true;
  }
  bool activateButton(QdObject *object, uint32_t key) override {
    if (object == nullptr || object->getChunkType() != kQdChunkTypeButton) return false;
    static_cast<QdButton *>(object)->activate(key);
    return true;
  }
};

}  // namespace

// The static object lives to the end of the program, so the global pointer stays valid; a second
// call sets the same pointer.
void QdButtonInstallMenuItemServices() {
  static ButtonMenuItemServices services;
  gMenuItemServices = &services;
}
