// Control editing that does not draw: placing a new or duplicated control, the messages that
// announce its creation and deletion, deleting it, and undoing a move, resize or deletion.
// The card and stack bookkeeping these need is the stack library's (QdStackServices).
#include "engine/object/control.h"
#include "engine/object/message_values.h"
#include "engine/object/object_services.h"
#include "engine/object/object_visitor.h"
#include "engine/object/predefined_names.h"
#include "engine/object/undo_record.h"
#include "foundation/foundation.h"
#include "graphics/graphics.h"

uint32_t gDuplicateOffset = 32;

namespace {

// The message a control's deletion sends, by its class; null for classes that send none.
QdNameRef DeleteMessage(QdChunkType type) {
  switch (type) {
    case kQdChunkTypeGroup:
      return gNameDeleteGroup;
    case kQdChunkTypeButton:
      return gNameDeleteButton;
    case kQdChunkTypeScrollbar:
      return gNameDeleteScrollbar;
    case kQdChunkTypePlayer:
      return gNameDeletePlayer;
    case kQdChunkTypeImage:
      return gNameDeleteImage;
    case kQdChunkTypeGraphic:
      return gNameDeleteGraphic;
    case kQdChunkTypeEps:
      return gNameDeleteEPS;
    case kQdChunkTypeWidget:
      return gNameDeleteWidget;
    case kQdChunkTypeField:
      return gNameDeleteField;
    default:
      return nullptr;
  }
}

// Gives each visited child the control as its parent again, and its own children theirs.
class ReattachVisitor : public QdObjectVisitor {
 public:
  explicit ReattachVisitor(QdObject *root) : root_(root) {}
  bool onObject(QdObject *object) override {
    object->parent = root_;
    if (QdControl *control = object->asControl()) control->reattachChildren();
    return true;
  }

 private:
  QdObject *root_;
};

}  // namespace

void QdControl::sendNewMessage() {
  QdAutoRef<QdNameRef> message;
  // The built-in classes' messages are constant names; a class of its own makes its name.
  if (getChunkType() == kQdChunkTypeGroup) {
    message = QdAutoRef<QdNameRef>::Retained(gNameNewgroup);
  } else {
    QdAutoRef<QdStringRef> text;
    if (!QdStringFormat(&text, "new%s", getTypeName()) || !QdNameCreate(text, &message)) return;
  }
  QdObjectHandle self(this);
  QdObjectSendMessage(this, message);
  if (self.isValid() && getChunkType() == kQdChunkTypeGroup)
    QdObjectSendMessage(this, gNameNewBackground);
}

void QdControl::placeNew(uint32_t placement, bool invisible) {
  QdObject *owner = getOwner();
  const bool on_card = owner != nullptr && owner->getChunkType() == kQdChunkTypeCard;
  if (placement == 3 && rect.x == -1 && rect.y == -1 && owner != nullptr) {
    // A control made in a group is centred on the card the group stands on, as one made on
    // the card is.
    QdObject *placing = owner;
    while (placing != nullptr && placing->getChunkType() == kQdChunkTypeGroup)
      placing = placing->getOwner();
    if (placing == nullptr || placing->getChunkType() != kQdChunkTypeCard)
      placing = owner->getCard(0);
    if (placing != nullptr) {
      const QdRectangle &card = placing->rect;
      rect.x = int16_t(card.x - ((int32_t(rect.width) - int32_t(card.width)) >> 1));
      rect.y = int16_t(card.y - ((int32_t(rect.height) - int32_t(card.height)) >> 1));
    }
  } else if (placement == 11) {
    const int32_t offset = int32_t(gDuplicateOffset);
    setRectangleAndLayer(QdRectangleOffset(rect, offset, offset));
  }
  const uint32_t card_id = on_card ? owner->id : 0;
  if (id == 0) {
    QdObject *stack = getStack().get();
    if (stack != nullptr) id = gStackServices->allocateObjectId(stack);
  }
  if (invisible) flags &= ~kQdObjectFlagVisible;
  gStackServices->placeControl(this, card_id);
  sendNewMessage();
}

bool QdControl::deleteObject(bool check) {
  // The base test only: classes with tests of their own run them before this.
  if (!QdObject::isDeletable()) return false;
  QdObjectHandle self(this);
  if (QdNameRef message = DeleteMessage(getChunkType())) {
    QdObjectSendMessage(this, message);
    if (self.isValid() && getChunkType() == kQdChunkTypeGroup)
      QdObjectSendMessage(this, gNameDeleteBackground);
  }
  // A script of the delete messages may have deleted the control already.
  if (!self.isValid()) return false;
  if (gDragDestination.refersTo(this)) gDragDestination.reset();
  if (gDragSource.refersTo(this)) gDragSource.reset();
  if (!gStackServices->removeControlFromOwner(this)) return false;
  removeReferences();
  return QdObject::deleteObject(check);
}

void QdControl::reattachChildren() {
  // The deletion dropped the proxy, so no handle could reach the control until it has one.
  if (proxy == nullptr) proxy = QdObjectProxyCreate(this);
  // Direct children only: each one reattaches its own.
  ReattachVisitor visitor(this);
  visitChildren(0, 0, &visitor);
}

void QdControl::undo(QdUndoRecord *record) {
  switch (record->kind) {
    case kQdUndoMove:
    case kQdUndoResize: {
      QdRectangle next = rect;
      if (record->kind == kQdUndoMove) {
        if (!isMovable()) return;
        next = QdRectangleOffset(rect, -record->first, -record->second);
        record->first = int16_t(-record->first);
        record->second = int16_t(-record->second);
      } else {
        next = record->rectangle;
        record->rectangle = rect;
      }
      layerSetRect(next, false);
      updateParentGroupBounds();
      break;
    }
    case kQdUndoDelete:
      reattachChildren();
      // A control with nowhere to go stays deleted, and its record keeps owning it.
      if (!gStackServices->restoreControl(this, uint16_t(record->first))) break;
      // Selected with messages locked, so the news of it comes once the undo is done.
      gScreenServices->scheduleMessage(this, gNameSelectedObjectChanged, 0);
      record->kind = kQdUndoUndelete;
      break;
    case kQdUndoUndelete:
      if (deleteObject(true)) record->kind = kQdUndoDelete;
      break;
    default:
      break;
  }
}
