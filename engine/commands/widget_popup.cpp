// Widget popups: the menu a widget pops up runs on a temporary invisible popup button, and the
// widget it pops up lives in a small engine stack (a panel stack the dispatcher keeps apart from
// the user's) opened as a popup window. Both run the engine's event handling until the popup
// goes away. Scripts run meanwhile and may delete the popup, its button or the widget that
// opened it, so every wait step looks again through handles before touching any of them.
#include "engine/commands/widget_popup.h"

#include <new>

#include "engine/app/app.h"
#include "engine/commands/exec_stack_windows.h"
#include "engine/controls/controls.h"
#include "engine/render/render.h"
#include "engine/stack/stack.h"
#include "graphics/graphics.h"

namespace {

// The stack a popped-up widget lives in; its result is what the widget closed it with.
class QdPopupStack : public QdStack {
 public:
  QdPopupStack() {
    setNameFromCString("Popup Widget");
    // An engine-made stack: scripts neither hear it nor see it among their stacks.
    setReceivesMessages(false);
    QdCard *card = gTemplateCard != nullptr ? gTemplateCard->clone(false, false, this) : nullptr;
    if (card == nullptr) card = new (std::nothrow) QdCard;
    if (card == nullptr) return;
    card->id = allocateObjectId();
    card->parent = QdObjectHandle(this);
    card->setReceivesMessages(false);
    appendCard(card);
    currentCard = card;
  }
  ~QdPopupStack() override { QdValueRelease(result); }

  uint32_t close() override {
    const uint32_t closed = QdStack::close();
    if (gDispatch != nullptr && gDispatch->menuObject.refersTo(this)) gDispatch->menuObject.reset();
    return closed;
  }
  // A press outside the widget dismisses the popup with the result it has (null by default).
  bool mouseDown(uint16_t button) override {
    if (widget.isValid() && QdRectangleContainsPoint(widget.get()->rect, gMouseX, gMouseY))
      return QdStack::mouseDown(button);
    close();
    return true;
  }
  // The window is clear outside the widget, so only the widget shows over what lies below.
  void render(QdDrawContext *context, const QdRectangle &dirty) override {
    QdGContextRef gcontext = nullptr;
    if (context->lockGContext(gcontext)) {
      QdGContextSave(gcontext);
      QdGContextSetBlendMode(gcontext, kQdGBlendModeClear);
      QdGContextAddRectangle(gcontext, QdGRectangle{{float(dirty.x), float(dirty.y)},
                                                    {float(dirty.width), float(dirty.height)}});
      QdGContextFill(gcontext);
      QdGContextRestore(gcontext);
      context->unlockGContext(gcontext);
    }
    if (QdObject *shown = widget.get())
      static_cast<QdControl *>(shown)->draw(context, dirty, true, false);
  }
  bool isUp() const { return openCount != 0; }
  void setResult(QdValueRef value) {
    QdValueRelease(std::exchange(result, QdValueRetain(value)));
  }

  QdObjectHandle widget;
  QdValueRef result = nullptr;
};

QdPopupStack *gCurrentPopup = nullptr;

// The engine's event handling, one wait step at a time, while the popup is up.
template <typename Up>
void WaitWhile(Up up) {
  while (up() && gQuitRequested == 0) {
    QdInterfaceStateReset(true);
    QdEngineRunDeferredActions(1);
    QdDeliverPendingSignals(gScreen);
    if (gScreen == nullptr || !up()) break;
    gScreen->wait(10, true, true);
  }
}

// Deletes an object the popup made, with error reports held back: its deletion messages are
// no concern of the script that asked for the popup.
void DeleteQuietly(QdObject *object) {
  gErrorLock++;
  if (object->deleteObject(false)) object->scheduleDeletion(false);
  gErrorLock--;
}

// A menu pick, kept for the popup menu's caller.
class PickReceiver : public QdButtonPickCallback {
 public:
  bool takePick(QdButton *, QdStringRef picked, QdStringRef) override {
    pick = QdAutoRef<QdStringRef>::Retained(picked);
    return true;
  }
  QdAutoRef<QdStringRef> pick;
};

QdStack *OpenerStack(QdControl **r_host) {
  *r_host = gCurrentWidget != nullptr ? QdWidgetGetHost(gCurrentWidget) : nullptr;
  return *r_host != nullptr ? QdObjectFindStack(*r_host) : nullptr;
}

bool PopupMenu(QdStringRef menu, bool has_location, int16_t x, int16_t y, QdStringRef *r_pick) {
  *r_pick = nullptr;
  QdControl *host = nullptr;
  QdStack *stack = OpenerStack(&host);
  if (stack == nullptr) return true;
  auto *button = new (std::nothrow) QdButton;
  if (button == nullptr) return QdErrorThrowOutOfMemory();
  PickReceiver receiver;
  button->id = stack->allocateObjectId();
  button->pickCallback = &receiver;
  button->setStyle(kQdButtonStyleMenu);
  button->menuMode = kQdButtonMenuPopup;
  button->setText(menu);
  button->setFlag(false, kQdObjectFlagVisible);
  stack->appendControl(button);
  button->open();
  QdObjectHandle held(button);
  QdExecContext ctx(host, nullptr, nullptr);
  const QdPoint at{x, y};
  QdExecInterfacePopupButton(ctx, button, has_location ? &at : nullptr);
  WaitWhile([&] { return held.isValid() && button->getStateFlag(kQdButtonStateMenuOpen); });
  if (held.isValid()) {
    button->pickCallback = nullptr;
    button->close();
    DeleteQuietly(button);
  }
  *r_pick = receiver.pick.take();
  return true;
}

// Makes the widget control inside the popup, sets the properties on it and opens the window at
// the size the widget prefers.
bool OpenPopup(QdPopupStack *popup, QdNameRef kind, QdPoint at, QdValueRef properties) {
  if (popup->currentCard == nullptr) return QdErrorThrowOutOfMemory();
  auto *control = new (std::nothrow) QdWidget;
  if (control == nullptr) return QdErrorThrowOutOfMemory();
  control->id = popup->allocateObjectId();
  popup->appendControl(control);
  popup->currentCard->appendEntry(control->id);
  popup->widget = QdObjectHandle(control);
  control->bind(kind, nullptr);
  QdValueRef root = control->getRootWidget();
  if (root == nullptr) return false;
  if (properties != nullptr && QdValueGetTypeCode(properties) == kQdValueTypeCodeArray) {
    uintptr_t iterator = 0;
    QdNameRef key;
    QdValueRef value;
    while (QdArrayIterate(static_cast<QdArrayRef>(properties), &iterator, &key, &value))
      if (!QdWidgetSetProperty(root, key, value)) return false;
  }
  QdAutoRef<QdValueRef> preferred;
  if (!QdWidgetGetProperty(root, QdNAME("preferredSize"), &preferred)) {
    // A widget that offers no size opens at its control's.
    QdErrorReset();
    preferred.reset();
  }
  uint32_t width = 0, height = 0;
  if (!QdWidgetPopupReadPreferredSize(preferred, control->rect.width, control->rect.height, &width,
                                      &height))
    return false;
  if (gDispatch != nullptr) gDispatch->menuObject = QdObjectHandle(popup);
  control->setRectangleAndLayer(QdRectangle{0, 0, uint16_t(width), uint16_t(height)});
  // Position 1: the window takes this rectangle as it is, rather than the pointer's place.
  return popup->openWindow(QdRectangle{at.x, at.y, uint16_t(width), uint16_t(height)},
                           kQdStackModePopup, nullptr, 1, 0) == 1;
}

bool Popup(QdNameRef kind, float x, float y, QdValueRef properties, QdValueRef *r_result) {
  *r_result = nullptr;
  QdControl *host = nullptr;
  QdStack *stack = OpenerStack(&host);
  if (stack == nullptr || stack->getOpenCount() == 0 || !host->isVisible(true)) return true;
  auto *popup = new (std::nothrow) QdPopupStack;
  if (popup == nullptr) return QdErrorThrowOutOfMemory();
  QdObjectHandle opener(host);
  QdObjectHandle held(popup);
  QdPopupStack *previous = std::exchange(gCurrentPopup, popup);
  if (gDispatch != nullptr) {
    popup->parent = QdObjectHandle(gDispatch);
    gDispatch->addPanelStack(popup);
  }
  // The window opens where the point of the opener's card shows on the screen.
  const QdRectangle screen = stack->mapRectangleToScreen(QdRectangle{int16_t(x), int16_t(y), 0, 0});
  const QdPoint at{screen.x, screen.y};
  bool shown = OpenPopup(popup, kind, at, properties);
  if (shown)
    WaitWhile([&] { return held.isValid() && opener.isValid() && popup->isUp(); });
  // The popup's scripts may have deleted it (null), or the widget that opened it (nothing).
  if (!held.isValid()) {
    gCurrentPopup = previous;
    *r_result = QdValueRetain(kQdNull);
    return true;
  }
  if (popup->isUp()) popup->close();
  QdValueRef result = shown && opener.isValid()
                          ? QdValueRetain(popup->result != nullptr ? popup->result : kQdNull)
                          : nullptr;
  DeleteQuietly(popup);
  gCurrentPopup = previous;
  *r_result = result;
  return shown || !QdErrorIsPending();
}

bool IsPopup(QdValueRef widget) {
  if (gCurrentPopup == nullptr || !gCurrentPopup->widget.isValid()) return false;
  return QdWidgetGetHost(widget) == gCurrentPopup->widget.get();
}

bool ClosePopup(QdValueRef widget, QdValueRef result) {
  if (!IsPopup(widget)) return true;
  gCurrentPopup->setResult(result);
  gCurrentPopup->close();
  return true;
}

}  // namespace

void QdWidgetInstallPopupOperations() {
  const QdWidgetHostServices *installed = QdWidgetGetHostServices();
  if (installed == nullptr) return;
  QdWidgetHostServices table = *installed;
  table.popup = Popup;
  table.popup_menu = PopupMenu;
  table.is_popup = IsPopup;
  table.close_popup = ClosePopup;
  QdWidgetSetHostServices(&table);
}
