// Drag and drop through the dispatcher: a drag that starts in one of the engine's windows, drags
// entering, moving over and leaving them, the drop with the built-in moving and copying of text
// between fields, and the paste shortcut, which pastes the clipboard onto the current card.
#include <vector>

#include "engine/script/script.h"
#include "engine/stack/dispatch.h"
#include "engine/stack/made_images.h"
#include "engine/stack/object_blob.h"
#include "engine/stack/selection.h"
#include "engine/stack/stack_events.h"

namespace {

QdFieldDropServices gNoFieldDrops;

bool IsField(const QdObject *object) {
  return object != nullptr && object->getChunkType() == kQdChunkTypeField;
}

// Clears a field's drop-position mark and lets it redraw.
void EndDropMark(QdObject *field) {
  if (!IsField(field)) return;
  field->state &= ~kQdFieldStateDropPosition;
  gFieldDropServices->update(field);
}

QdExecStatus SendDragEnd(QdObject *source) {
  return source != nullptr ? QdObjectSendMessage(source, gNameDragEnd) : kQdExecStatusNotHandled;
}

// The dragged text on the drag board, or null when it holds none.
QdAutoRef<QdStringRef> DraggedText() {
  QdAutoRef<QdStringRef> text;
  gDragBoard->lock();
  if (gDragBoard->hasTextOrStyledText() && !gDragBoard->copyText(&text)) text.reset();
  gDragBoard->unlock();
  return text;
}

}  // namespace

QdObjectHandle gDragSourceSnapshot;
QdObjectHandle gDropField;
uint32_t gDragAction = 0;
uint32_t gAllowableDragActions = kQdDragActionCopy;
uint32_t gDragImage = 0;
QdPoint gDragImageOffset = {0, 0};
uint32_t gDropCharIndex = 0;
QdFieldDropServices *gFieldDropServices = &gNoFieldDrops;
uint32_t (*gDoDragDrop)(uint32_t window, uint32_t allowedActions, uint32_t image,
                        QdPoint imageOffset) = nullptr;

void QdDispatch::windowStartDrag(uint32_t window) {
  QdStack *stack = findStackByWindow(window);
  if (stack == nullptr || dragSourceActive) return;
  QdObjectHandle held(stack);
  gDragStartObject.reset();
  stack->startDrag();
  // A control that began the drag is its source; cards and groups name themselves.
  if (gDragStartObject.isValid()) gDragSource = gDragStartObject;
  QdObject *source = gDragSource.get();
  if (gDragBoard->isEmpty() || source == nullptr) {
    gDragBoard->clear();
    return;
  }
  dragSourceActive = true;
  dropDone = false;
  gDragSourceSnapshot = gDragSource;
  if (QdControl *control = source->asControl()) {
    control->releaseMouseFocus();
    if (QdObject *card = control->getCard(0);
        card != nullptr && card->getChunkType() == kQdChunkTypeCard)
      static_cast<QdCard *>(card)->mousePressed = 0;
  }
  if (held.isValid()) stack->releaseMouseFocus();
  // The drag board holds one lock of its own, so its data is published by force.
  gDragBoard->pushUpdates(true);
  gDragAction = gDoDragDrop != nullptr
                    ? gDoDragDrop(window, gAllowableDragActions, gDragImage, gDragImageOffset)
                    : 0;
  completeDrop(true);
  gDragBoard->clear();
  gDragSourceSnapshot.reset();
  gDragDestination.reset();
  gDropField.reset();
  gDragSource.reset();
  dragSourceActive = false;
}

void QdDispatch::dragEnter(uint32_t window) {
  // The drag board stays locked while a drag is over one of the windows.
  if (!dragging) gDragBoard->lockAndPull();
  dragging = true;
  QdStack *stack = findStackByWindow(window);
  QdStack *previous = gStackEventServices->getMouseStack();
  if (previous != nullptr && previous != stack) previous->releaseMouseFocus();
  gStackEventServices->setMouseStack(stack);
}

uint32_t QdDispatch::dragMove(uint32_t window, int32_t x, int32_t y) {
  QdStack *stack = findStackByWindow(window);
  if (stack == nullptr) return 0;
  int32_t lastX, lastY;
  gStackEventServices->getMousePosition(&lastX, &lastY);
  if (lastX == x && lastY == y && gStackEventServices->getMouseStack() == stack) return gDragAction;
  gStackEventServices->setMousePosition(x, y);
  gStackEventServices->setMouseStack(stack);
  stack->mouseMove(x, y);
  return gDragAction;
}

void QdDispatch::dragLeave(uint32_t window) {
  QdStack *stack = findStackByWindow(window);
  if (stack != nullptr && gStackEventServices->getMouseStack() == stack) {
    stack->releaseMouseFocus();
    gStackEventServices->setMouseStack(nullptr);
  }
  if (dragging) {
    gDragBoard->unlock();
    gDragBoard->forgetExternalData();
  }
  dragging = false;
}

uint32_t QdDispatch::drop(uint32_t window) {
  const uint32_t action = gDragAction;
  if (action != 0) completeDrop(false);
  gStackEventServices->setMouseStack(findStackByWindow(window));
  gDragBoard->clear();
  if (dragging) gDragBoard->unlock();
  dragging = false;
  return action;
}

void QdDispatch::completeDrop(bool endOnly) {
  QdObject *source = gDragSourceSnapshot.get();
  QdObject *target = gDragDestination.get();
  if (!dropDone && source != nullptr && (target == nullptr || gDragAction == 0)) {
    dropDone = true;
    QdObjectHandle held(source);
    SendDragEnd(source);
    if (held.isValid()) EndDropMark(source);
    return;
  }
  if (endOnly || target == nullptr) return;
  gDropField.reset();
  gDropCharIndex = 0;
  const bool targetShowsDrop = IsField(target) && (target->state & kQdFieldStateDropPosition) != 0;
  if (IsField(target)) {
    gDropField = target;
    if (targetShowsDrop) gDropCharIndex = gFieldDropServices->locateCharAtPointer(target);
  }
  const bool sourceIsText = IsField(source) && (source->state & kQdFieldStateDragSource) != 0;
  QdObjectHandle heldTarget(target), heldSource(source);
  if (sourceIsText && targetShowsDrop && source == target) {
    uint32_t start, end;
    gFieldDropServices->getSelection(target, &start, &end);
    if (gDropCharIndex >= start && gDropCharIndex <= end) {
      // Dropped onto its own selection: nothing moves.
      QdObjectSendMessage(target, gNameDragDrop);
      if (heldTarget.isValid()) SendDragEnd(target);
      if (heldTarget.isValid()) EndDropMark(target);
      dropDone = true;
      return;
    }
    if (QdObjectSendMessage(target, gNameDragDrop) != kQdExecStatusNormal && heldTarget.isValid()) {
      if (gDragAction == kQdDragActionMove)
        gFieldDropServices->moveSelection(target, gDropCharIndex);
      else if (QdAutoRef<QdStringRef> text = DraggedText())
        gFieldDropServices->insertText(target, gDropCharIndex, text.get());
    }
    if (heldTarget.isValid()) EndDropMark(target);
    dropDone = true;
    return;
  }
  uint32_t sourceStart = 0, sourceEnd = 0;
  if (sourceIsText) gFieldDropServices->getSelection(source, &sourceStart, &sourceEnd);
  const QdExecStatus dropped = QdObjectSendMessage(target, gNameDragDrop);
  if (dropped != kQdExecStatusNormal && heldTarget.isValid() && targetShowsDrop) {
    if (QdAutoRef<QdStringRef> text = DraggedText()) {
      QdRedrawLockScreen();
      gFieldDropServices->insertText(target, gDropCharIndex, text.get());
      QdRedrawUnlockScreen();
    }
  }
  if (QdObject *field = gDropField.get()) EndDropMark(field);
  dropDone = true;
  if (!heldSource.isValid()) return;
  const QdExecStatus ended = SendDragEnd(source);
  // A moved text leaves its field only when the source did not handle the end itself.
  if (ended != kQdExecStatusNormal && heldSource.isValid() && sourceIsText &&
      gDragAction == kQdDragActionMove) {
    QdRedrawLockScreen();
    gFieldDropServices->deleteRange(source, sourceStart, sourceEnd);
    QdRedrawUnlockScreen();
  }
}

bool QdDispatch::pasteFromClipboard(QdObject **r_pasted, bool force) {
  if (r_pasted != nullptr) *r_pasted = nullptr;
  // Text goes into the field with the text selection.
  if (gSelectionPasteIntoActiveField != nullptr && gSelectionPasteIntoActiveField()) return true;
  // A picture goes into the image being painted on.
  if (gSelectionPasteIntoEditedImage != nullptr && gClipboard != nullptr &&
      gClipboard->lockAndPull()) {
    QdAutoRef<QdDataRef> picture;
    const bool hasPicture = gClipboard->hasImage() && gClipboard->copyImage(&picture);
    gClipboard->unlock();
    if (hasPicture && gSelectionPasteIntoEditedImage(picture)) return true;
  }
  // Otherwise the clipboard's objects, else its picture as a new image.
  QdStack *stack = QdStackGetDefault();
  if (stack == nullptr || stack->currentCard == nullptr) return false;
  if (!force && stack->getEffectiveTool(stack->currentCard) != kQdToolNumberPointer) return false;
  if (gClipboard == nullptr || !gClipboard->lockAndPull()) return false;
  QdAutoRef<QdDataRef> data, picture;
  const bool hasObjects = gClipboard->hasObjects() && gClipboard->copyObjects(&data);
  const bool hasPicture = !hasObjects && gClipboard->hasImage() && gClipboard->copyImage(&picture);
  gClipboard->unlock();
  QdCard *card = stack->currentCard;
  std::vector<QdObject *> objects;
  if (hasPicture) {
    if (QdObject *image = QdImageCreateFromPicture(card, picture)) objects.push_back(image);
  } else if (!hasObjects || !QdObjectBlobReadObjects(data, card, &objects)) {
    return false;
  }
  if (objects.empty()) return false;
  gSelection.clear(false);
  gSelection.setPasting(true);
  QdObjectHandle pasted;
  for (QdObject *object : objects) {
    QdObjectHandle held(object);
    // A control that its paste leaves unplaced has no owner, and is deleted below.
    if (object->asControl() != nullptr) object->parent.reset();
    object->paste();
    if (!held.isValid()) continue;
    object->resolveParentScript();
    if (object->getOwner() != nullptr) {
      pasted = held;
    } else {
      object->scheduleDeletion(true);
      delete object;
    }
  }
  gSelection.setPasting(false);
  if (r_pasted != nullptr) *r_pasted = pasted.get();
  return true;
}
