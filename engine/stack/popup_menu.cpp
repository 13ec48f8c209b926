// The popped-up menus of objects as the stacks serve them: while an object shows a stack as its
// menu the pointer is held for the object's window and the dispatcher routes the input to the
// object, which passes its pointer and keys on into the menu stack (and the submenus of the
// cascade items under the pointer); points go from stack to stack through the screen.
#include <cmath>

#include "engine/stack/dispatch.h"
#include "engine/stack/stack_events.h"
#include "engine/stack/stack_menu.h"
#include "engine/stack/stack_object.h"
#include "engine/stack/stack_window.h"

namespace {

QdStack *AsStack(QdObject *object) {
  return object != nullptr ? object->asStack() : nullptr;
}

QdStack *StackOf(QdObject *object) {
  return object != nullptr ? AsStack(object->findStack()) : nullptr;
}

// The pointer, in the coordinates of the stack given.
void MouseIn(const QdStack *stack, int32_t *r_x, int32_t *r_y) {
  gStackEventServices->getMousePosition(r_x, r_y);
  QdStackMapPoint(gStackEventServices->getMouseStack(), stack, r_x, r_y);
}

// The point one pixel up and left of the pointer lies on the menu's card.
bool PointerOnMenu(const QdStack *menu) {
  if (menu == nullptr || menu->currentCard == nullptr) return false;
  int32_t x, y;
  MouseIn(menu, &x, &y);
  return QdRectangleContainsPoint(menu->currentCard->rect, x - 1, y - 1);
}

// The submenu of the cascade item under the pointer in the menu, or null.
QdStack *CascadeUnderPointer(QdStack *menu, QdObject **r_item = nullptr) {
  if (menu == nullptr || menu->currentCard == nullptr) return nullptr;
  QdControl *item = menu->currentCard->getMouseControl();
  QdMenuButtonFacts facts;
  if (item == nullptr || !gMenuItemServices->getButtonFacts(item, &facts) ||
      facts.menuMode != kQdMenuModeCascade)
    return nullptr;
  if (r_item != nullptr) *r_item = item;
  return facts.menuStack;
}

int16_t Clamp16(float value) {
  return int16_t(std::fmax(-32768.0f, std::fmin(32767.0f, std::floor(value))));
}

}  // namespace

void QdStackMapPoint(const QdStack *from, const QdStack *to, int32_t *io_x, int32_t *io_y) {
  if (from == nullptr || to == nullptr || from == to) return;
  const QdGPoint card =
      QdGPointApplyAffineTransform(QdGPoint{float(*io_x), float(*io_y)}, from->getViewTransform());
  const QdGPoint screen{card.x + from->rect.x - to->rect.x, card.y + from->rect.y - to->rect.y};
  const QdGPoint inside =
      QdGPointApplyAffineTransform(screen, QdGAffineTransformInvert(to->getViewTransform()));
  *io_x = Clamp16(inside.x);
  *io_y = Clamp16(inside.y);
}

void QdStackBeginPopupMenu(QdObject *owner) {
  gStackWindowServices->grabPointer(StackOf(owner), true);
  if (gDispatch != nullptr) gDispatch->setMenuObject(owner);
}

void QdStackEndPopupMenu(QdObject *owner, QdObject *menuObject, bool keepFocus) {
  gStackWindowServices->grabPointer(StackOf(owner), false);
  if (gDispatch != nullptr && gDispatch->menuObject.refersTo(owner)) gDispatch->clearMenuObject();
  QdStack *menu = AsStack(menuObject);
  if (menu == nullptr) return;
  QdObjectHandle held(menu);
  if (keepFocus) {
    menu->state |= kQdObjectStateFocused;
    menu->releaseKeyFocus();
  }
  QdObject *item = nullptr;
  if (held.isValid() && CascadeUnderPointer(menu, &item) != nullptr)
    item->closeMenu(keepFocus, true);
  if (held.isValid()) menu->close();
}

bool QdStackPopupMenuMove(QdObject *owner, QdObject *menuObject, int32_t x, int32_t y) {
  QdStack *menu = AsStack(menuObject);
  if (menu == nullptr) return false;
  QdStackMapPoint(StackOf(owner), menu, &x, &y);
  return menu->mouseMove(x, y);
}

bool QdStackPopupMenuDown(QdObject *owner, QdObject *menuObject, uint16_t button) {
  QdStack *menu = AsStack(menuObject);
  if (PointerOnMenu(menu)) {
    menu->mouseDown(button);
    return true;
  }
  // A press on an open submenu stays in the menu.
  for (uint32_t depth = 0; menu != nullptr && depth < 32; ++depth) {
    menu = CascadeUnderPointer(menu);
    if (PointerOnMenu(menu)) return true;
  }
  return false;
}

bool QdStackPopupMenuUp(QdObject *owner, QdObject *menuObject, uint16_t button) {
  QdStack *menu = AsStack(menuObject);
  if (menu == nullptr) return false;
  QdObject *item = nullptr;
  if (CascadeUnderPointer(menu, &item) != nullptr) {
    item->mouseUp(button, false);
    return true;
  }
  QdAutoRef<QdStringRef> pick;
  uint16_t number = 0;
  menu->menuMouseUp(button, &pick, &number);
  return true;
}

bool QdStackPopupMenuKey(QdObject *owner, QdObject *menuObject, QdStringRef text, uint32_t key) {
  QdStack *menu = AsStack(menuObject);
  if (menu == nullptr) return false;
  QdObjectHandle self(owner);
  QdObjectHandle held(menu);
  if (key == kQdKeyEscape) {
    owner->closeMenu(true, true);
    return true;
  }
  QdObject *item = nullptr;
  if (key != ' ' && key != kQdKeyReturn && key != kQdKeyKeypadEnter) {
    // Another key picks the item whose mnemonic it is.
    item = menu->findActiveMnemonicButton(key);
    if (item == nullptr) return false;
  }
  QdObjectHandle itemHeld(item);
  owner->closeMenu(false, true);
  if (!held.isValid()) return true;
  QdAutoRef<QdStringRef> pick;
  uint16_t number = 0;
  menu->menuKeyDown(text, key, &pick, &number);
  if (itemHeld.isValid()) gMenuItemServices->activateButton(itemHeld.get(), QdKeyCodeToLower(key));
  if (self.isValid()) QdObjectSendMessageWithCString(owner, gNameMouseUp, "1");
  return true;
}
