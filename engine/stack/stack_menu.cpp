// The menu side of a stack: the buttons it is the menu of, the mnemonics of its buttons, the
// menu bar it proposes while focused, and the auto-scroll of a menu taller than the screen,
// whose controls shift under the pointer or the keyboard focus between two 16-pixel bands.
#include "engine/stack/stack_menu.h"

#include <stdio.h>

#include <algorithm>
#include <string>

#include "engine/stack/stack_events.h"
#include "engine/stack/stack_object.h"
#include "engine/stack/stack_window.h"

namespace {

QdMenuItemServices gDefaultMenuItemServices;

// The pointer's trigger of the upward scroll, inside the top band.
constexpr int32_t kTopTrigger = 8;
constexpr int32_t kBand = kQdMenuScrollBand;
// Stacks whose mode is this or higher never count as editing their menus in updateMenuBar.
constexpr uint32_t kFirstMenuMode = 7;

// Only the first match goes, so an object added twice needs removing twice. Without a match the
// list stays as it is.
template <typename Entry, typename Matches>
void EraseFirst(std::vector<Entry> &entries, Matches matches) {
  auto found = std::find_if(entries.begin(), entries.end(), matches);
  if (found != entries.end()) entries.erase(found);
}

bool IsUp(uint8_t state) {
  return state == kQdMenuScrollUp || state == kQdMenuScrollUpFast;
}

}  // namespace

QdMenuItemServices *gMenuItemServices = &gDefaultMenuItemServices;
QdObjectHandle gMenuObject;
QdObjectHandle gStackMenuBar;
QdObjectHandle gDefaultMenuBar;
bool gLockMenus = false;

QdMenuTheme QdMenuThemeRead() {
  // Without a loaded theme the look-and-feel setting alone decides.
  if (gTheme == nullptr) return {0, gLookAndFeel, false};
  return {gTheme->getThemeId(), gLookAndFeel, false};
}

bool QdMenuThemeGetColor(uint32_t slot, QdColor *r_color) {
  if (gTheme == nullptr) return false;
  // The fore slot takes the theme's menu text, the back its menu colour, the hilite its
  // highlight and the border its button shadow.
  static constexpr uint32_t kThemeIndexOfSlot[4] = {0, 2, 1, 3};
  // Checked before the slot indexes the four-entry table.
  if (slot > 3) return false;
  QdWidgetInfo info;
  info.type = kQdWidgetMenu;
  std::string text;
  gTheme->getObjectThemeColor(info, kThemeIndexOfSlot[slot], &text);
  unsigned red, green, blue;
  // The theme gives its colour as text such as "255,128,0"; anything without three numbers leaves
  // r_color untouched. Values above 255 are cut to 255, and multiplying by 257 spreads 8 bits over
  // 16: 255 becomes 65535 and 128 becomes 32896.
  if (sscanf(text.c_str(), "%u,%u,%u", &red, &green, &blue) != 3) return false;
  *r_color = QdColor{uint16_t(std::min(red, 255u) * 257), uint16_t(std::min(green, 255u) * 257),
                     uint16_t(std::min(blue, 255u) * 257)};
  return true;
}

QdMenuItemServices *QdMenuItemServicesGetDefault() {
  return &gDefaultMenuItemServices;
}

// Hands back a retained reference in each case, the empty string included, so the caller releases
// it.
void QdMenuItemCopyPick(QdObject *item, bool nameAsPick, QdStringRef text, QdStringRef *r_pick) {
  QdNameRef name = item->getName();
  QdStringRef pick = nameAsPick && name != nullptr && !QdNameIsEmpty(name) ? QdNameGetString(name)
                     : text != nullptr                                     ? text
                                                                           : kQdEmptyString;
  *r_pick = static_cast<QdStringRef>(QdValueRetain(pick));
}

void QdStack::addMenuOwner(QdObject *button) {
  menuOwners.emplace_back(button);
}

void QdStack::removeMenuOwner(QdObject *button) {
  EraseFirst(menuOwners, [&](const QdObjectHandle &owner) { return owner.refersTo(button); });
}

void QdStack::addMnemonic(QdObject *button, uint32_t key) {
  // Kept in lower case because both look-ups lower the key they are given before comparing.
  mnemonics.push_back({QdKeyCodeToLower(key), QdObjectHandle(button)});
}

void QdStack::removeMnemonic(QdObject *button) {
  EraseFirst(mnemonics, [&](const Mnemonic &entry) { return entry.button.refersTo(button); });
}

QdObject *QdStack::findMnemonicButton(uint32_t key) const {
  const uint32_t lower = QdKeyCodeToLower(key);
  // Takes the first live button with the key even if it is hidden or disabled;
  // findActiveMnemonicButton goes on past such buttons to a later one.
  for (const Mnemonic &entry : mnemonics)
    if (entry.key == lower && entry.button.isValid()) return entry.button.get();
  return nullptr;
}

QdObject *QdStack::findActiveMnemonicButton(uint32_t key) const {
  const uint32_t lower = QdKeyCodeToLower(key);
  for (const Mnemonic &entry : mnemonics) {
    QdObject *button = entry.button.get();
    if (entry.key == lower && button != nullptr && button->isVisible(true) &&
        !button->getFlag(kQdObjectFlagDisabled))
      return button;
  }
  return nullptr;
}

bool QdStack::isScrolledMenu() const {
  // A full height of 0 means no cut was noted. setRectangle may record a full height equal to the
  // rectangle's, which does not count as scrolled either until menuScroll leaves 0.
  return isMenu() && menuFullHeight != 0 && (rect.height != menuFullHeight || menuScroll != 0);
}

void QdStack::updateMenuBar() {
  if (openCount == 0 || !getStateFlag(kQdStackStateKeyFocus) || gLockMenus) return;
  const bool none = menuBar.get() == nullptr || QdNameIsEmpty(menuBar);
  const bool editing =
      getStateFlag(kQdStackStateEditMenus) && mode < kFirstMenuMode && mode != kQdStackModePalette;
  // Another tool leaves an installed menu bar as it is.
  const bool keep = getEffectiveTool(this) != kQdToolNumberBrowse && gStackMenuBar.isValid();
  if (none || editing) {
    gStackMenuBar.reset();
  } else if (!keep) {
    QdObject *group = findObjectByIdName(kQdChunkTypeGroup, QdNameGetString(menuBar));
    gStackMenuBar = group;
    if (group == nullptr) gStackMenuBar.reset();
  }
  // Reached in every case above, also when the installed menu bar was kept.
  gStackWindowServices->updateMenuBar(this);
}

void QdStackUpdateFocusedMenuBar() {
  QdObject *focused = gFocusedStack.get();
  if (focused != nullptr && focused->getChunkType() == kQdChunkTypeStack)
    static_cast<QdStack *>(focused)->updateMenuBar();
}

void QdStack::shiftMenuControls(int32_t dy, bool redraw) {
  if (QdObject *control = controls) {
    // The controls form a ring, so the walk ends on coming back to the first one.
    do {
      QdRectangle moved = control->rect;
      moved.y = int16_t(std::clamp<int32_t>(moved.y + dy, INT16_MIN, INT16_MAX));
      control->setRectangle(moved);
      control = static_cast<QdObject *>(control->getNext());
    } while (control != controls);
  }
  // menuScroll is the distance the items have been moved from their unscrolled places: 0 at the
  // top and negative further down. It must change together with the controls, since restoring the
  // menu shifts them back by exactly this amount.
  menuScroll = int16_t(std::clamp<int32_t>(menuScroll + dy, INT16_MIN, 0));
  if (redraw) redrawAll();
}

bool QdStack::trackMenuScroll(int32_t y) {
  const int32_t h = rect.height;
  const uint8_t running = menuScrollState;
  // menuScroll + menuFullHeight is where the last item ends in window coordinates. With a height
  // of 400, a full height of 600 and a scroll of -50 that is 550, so there is more below, and a
  // pointer at y 390 lies in the bottom band and scrolls down; at 410 it is past the edge and
  // scrolls fast.
  if (menuScroll < 0 && y < kTopTrigger) {
    menuScrollState = y < 0 ? kQdMenuScrollUpFast : kQdMenuScrollUp;
  } else if (h < menuScroll + menuFullHeight && y > h - kBand) {
    menuScrollState = y > h ? kQdMenuScrollDownFast : kQdMenuScrollDown;
  } else {
    if (running != kQdMenuScrollIdle) {
      menuScrollState = kQdMenuScrollIdle;
      gScreenServices->cancelPendingMessage(this, gNameInternal, nullptr);
    }
    return false;
  }
  // Only an idle menu is stepped at once. A running scroll already has its message scheduled, and
  // the next step reads the new direction and speed from menuScrollState; stepping here too would
  // scroll on every pointer move.
  if (running == kQdMenuScrollIdle) menuScrollStep();
  return true;
}

void QdStack::menuScrollStep() {
  const uint8_t state = menuScrollState;
  if (state == kQdMenuScrollIdle) return;
  const int32_t h = rect.height;
  // One item's height; a menu without items goes straight to its end.
  const int32_t d = controls != nullptr ? controls->rect.height : 0;
  bool atEnd;
  if (IsUp(state)) {
    // A last step shorter than an item is cut to what remains: with items of 20 and a scroll of
    // -50, the steps lead to -30, -10 and then 0.
    atEnd = -menuScroll < d || d <= 0;
    shiftMenuControls(atEnd ? -menuScroll : d, true);
  } else {
    // The same at the bottom: height 400, full height 600 and scroll -190 leave 10 pixels, so the
    // shift is -10 and the scroll ends at -200.
    atEnd = menuScroll + menuFullHeight - d < h || d <= 0;
    shiftMenuControls(atEnd ? h - menuScroll - menuFullHeight : -d, true);
  }
  if (atEnd) {
    menuScrollState = kQdMenuScrollIdle;
    return;
  }
  // Fast and slow scrolls move equally far per step; only the delay before the next one differs.
  const bool fast = state == kQdMenuScrollUpFast || state == kQdMenuScrollDownFast;
  gScreenServices->scheduleMessage(
      this, gNameInternal,
      fast ? gStackEventServices->getSyncRate() : gStackEventServices->getRepeatRate());
}

void QdStack::keepFocusedItemVisible() {
  if (currentCard == nullptr) return;
  QdControl *focused = currentCard->getFocusedControl();
  if (focused == nullptr) return;
  const int32_t h = rect.height;
  const int32_t bottom = focused->rect.y + focused->rect.height;
  // Brings the item's bottom up to the edge of the bottom band, but never beyond the menu's end.
  // With a height of 400, a full height of 600, no scroll and an item ending at 410, the shift is
  // max(-26, -200) = -26, and the item ends at 384.
  if (h < menuScroll + menuFullHeight && h - kBand < bottom)
    shiftMenuControls(std::max(h - bottom - kBand, h - menuScroll - menuFullHeight), true);
  // Read again because the shift above may have moved the item. As this check comes last, an item
  // too tall for the space between the bands shows its top.
  const int32_t shiftedTop = focused->rect.y;
  if (menuScroll < 0 && shiftedTop < kBand)
    shiftMenuControls(std::min(kBand - shiftedTop, -int32_t(menuScroll)), true);
}

void QdStack::noteMenuCut(uint16_t fullHeight) {
  menuFullHeight = fullHeight;
}

void QdStack::restoreMenuHeight() {
  // The pending step is cancelled first, so that it cannot shift the items after they are back in
  // place.
  if (menuScrollState != kQdMenuScrollIdle) {
    menuScrollState = kQdMenuScrollIdle;
    gScreenServices->cancelPendingMessage(this, gNameInternal, nullptr);
  }
  if (!isScrolledMenu()) return;
  shiftMenuControls(-menuScroll, false);
  // The minimum and maximum follow the height so that the menu stays fixed at its full size. The
  // full height is cleared only after its last use here, and from then on isScrolledMenu is false.
  rect.height = minHeight = maxHeight = menuFullHeight;
  menuFullHeight = 0;
}
