// What the stack library gives the object model once it starts: object ids, cards and file
// names of stacks, the id cache, behaviour references, and the searches of chunks. The rest
// answers as a headless engine until the dispatcher, selection and windows land.
#include "engine/stack/card_render.h"
#include "engine/stack/dispatch.h"
#include "engine/stack/object_record.h"
#include "engine/stack/open_stack_list.h"
#include "engine/stack/parent_script.h"
#include "engine/stack/record_class.h"
#include "engine/stack/script_only_stack.h"
#include "engine/stack/selection.h"
#include "engine/stack/stack_events.h"
#include "engine/stack/stack_menu.h"
#include "engine/stack/stacks_in_use.h"
#include "engine/stack/stack_object.h"
#include "engine/stack/stack_view.h"

namespace {

// Gives the object model its way into stacks: calls arrive through gStackServices with plain
// object pointers, are narrowed to a stack or card by chunk type, and answer with null, zero,
// false or a global setting when the object is of another kind. Calls about selection, undo, menus
// and parent scripts pass straight on to the shared gSelection, gUndoList, gDispatch and helper
// functions. Controls enter and leave through placeControl, removeControlFromOwner and
// restoreControl, which keep a stack's control list and its cards' entries in step.
// QdStackLibraryInitialize must run before the first such call, since it sets gStackServices.
QdCard *AsCard(QdObject *object) {
  return object != nullptr && object->getChunkType() == kQdChunkTypeCard
             ? static_cast<QdCard *>(object)
             : nullptr;
}

// Has no fields: what it works on lives in the arguments and the engine's globals, so a single
// static instance serves every stack.
class StackServices final : public QdStackServices {
 public:
  // An object that is no stack gets 0 instead of an id. Elsewhere in this class a card id of 0
  // means the current card, so the result must not be passed on as a card id unchecked.
  uint32_t allocateObjectId(QdObject *stack) override {
    QdStack *s = QdObjectAsStack(stack);
    return s != nullptr ? s->allocateObjectId() : 0;
  }
  QdObject *findCard(QdObject *stack, uint32_t cardId) override {
    QdStack *s = QdObjectAsStack(stack);
    if (s == nullptr) return nullptr;
    // Id 0 stands for the current card, which may be null while the stack has none; another id is
    // looked up among the stack's cards.
    return cardId == 0 ? s->currentCard : s->findCardById(cardId);
  }
  // The string is handed out as the stack holds it, with no retain here, so a caller that keeps it
  // past a change of the file name needs its own reference.
  QdStringRef getFileName(QdObject *stack) override {
    QdStack *s = QdObjectAsStack(stack);
    return s != nullptr ? s->fileName.get() : nullptr;
  }
  bool getHcAddressing(QdObject *stack) override {
    QdStack *s = QdObjectAsStack(stack);
    return s != nullptr && s->getHcAddressing();
  }
  // Without a stack to ask, the global gShowInvisibles decides.
  bool showsInvisibleObjects(QdObject *stack) override {
    QdStack *s = QdObjectAsStack(stack);
    return s != nullptr ? s->showsInvisibleObjects() : gShowInvisibles;
  }
  bool isMenuObject(QdObject *object) override {
    return gDispatch != nullptr && gDispatch->menuObject.refersTo(object);
  }
  void beginPopupMenu(QdObject *owner) override { QdStackBeginPopupMenu(owner); }
  // gStackEventServices is used without a null check here and in isMouseButtonHeld, so it has to
  // be installed before either is called.
  void getMousePosition(int32_t *r_x, int32_t *r_y) override {
    gStackEventServices->getMousePosition(r_x, r_y);
  }
  void endPopupMenu(QdObject *owner, QdObject *menu, bool keepFocus) override {
    QdStackEndPopupMenu(owner, menu, keepFocus);
  }
  bool popupMenuMove(QdObject *owner, QdObject *menu, int32_t x, int32_t y) override {
    return QdStackPopupMenuMove(owner, menu, x, y);
  }
  bool popupMenuDown(QdObject *owner, QdObject *menu, uint16_t button) override {
    return QdStackPopupMenuDown(owner, menu, button);
  }
  bool popupMenuUp(QdObject *owner, QdObject *menu, uint16_t button) override {
    return QdStackPopupMenuUp(owner, menu, button);
  }
  bool popupMenuKey(QdObject *owner, QdObject *menu, QdStringRef text, uint32_t key) override {
    return QdStackPopupMenuKey(owner, menu, text, key);
  }
  uint32_t getEffectiveTool(QdObject *stack, QdObject *object) override {
    QdStack *s = QdObjectAsStack(stack);
    // Tool 1 is the answer when there is no stack to ask.
    return s != nullptr ? s->getEffectiveTool(object) : 1;
  }
  uint32_t getObjectTool(QdObject *object) override { return QdStackGetObjectTool(object); }
  // Being a main stack is decided by the dispatcher's list, not by the stack itself; with no
  // dispatcher, no stack counts as one.
  bool isMainStack(QdObject *stack) override {
    QdStack *s = QdObjectAsStack(stack);
    return s != nullptr && gDispatch != nullptr && gDispatch->hasStack(s);
  }
  uint16_t getScriptLineShift(QdObject *object) override {
    QdStack *s = QdObjectAsStack(object);
    return s != nullptr && (s->menuFlags & kQdStackMenuFlagScriptOnly) != 0 ? 1 : 0;
  }
  bool isMouseButtonHeld() override { return gStackEventServices->getMouseButtons() != 0; }
  // Returns whether the control is selected afterwards. With A and B selected, an extending click
  // on A takes it out and returns false; the same click on one of A's handles keeps both selected,
  // makes A the primary one and returns true.
  bool selectForEditing(QdObject *control, bool extend, bool onHandle) override {
    if (!control->getStateFlag(kQdObjectStateSelected)) {
      if (extend)
        gSelection.add(control, true);
      else
        gSelection.selectOnly(control);
      return true;
    }
    if (extend && !onHandle) {
      gSelection.remove(control, true);
      return false;
    }
    gSelection.makePrimary(control);
    return true;
  }
  void startSelectionDrag(int16_t x, int16_t y, bool duplicate) override {
    gSelection.startDrag(x, y, duplicate);
  }
  void dragSelectionTo(int16_t x, int16_t y) override { gSelection.dragTo(x, y); }
  bool finishSelectionDrag() override { return gSelection.endDrag(); }
  void recordResize(QdObject *control, const QdRectangle &before) override {
    // Clearing first leaves this resize as the only step to undo. The caller passes the rectangle
    // from before the change, because the control may already have its new one.
    QdUndoListClear(&gUndoList);
    QdUndoRecord *record = new QdUndoRecord;
    record->kind = kQdUndoResize;
    record->rectangle = before;
    QdUndoListAdd(&gUndoList, control, record);
  }
  void pasteControl(QdObject *object) override { QdControlPaste(object->asControl()); }
  // The dispatcher's drag over a window, which turns mouse moves into drag messages.
  bool isDragging() override { return gDispatch != nullptr && gDispatch->isDragging(); }
  bool handleAccelerator(uint32_t key, uint32_t modifiers) override {
    return gOpenStacks.handleAccelerator(key, modifiers);
  }
  void addToSelection(QdObject *object) override { gSelection.add(object, true); }
  void removeFromSelection(QdObject *object) override { gSelection.remove(object, false); }
  void removeUndoEntry(QdObject *object) override { QdUndoListRemoveObject(&gUndoList, object); }
  bool removeControlFromOwner(QdObject *control) override {
    QdObject *owner = control->getOwner();
    // Found before anything is detached, while the control's chain of owners is still whole.
    QdStack *stack = QdObjectFindStack(control);
    if (owner == nullptr) return true;
    switch (owner->getChunkType()) {
      case kQdChunkTypeCard:
        // The card's entry goes first: if the card refuses, the stack's list has not been touched
        // and the two still agree.
        if (!static_cast<QdCard *>(owner)->removeControlEntry(control)) return false;
        if (stack != nullptr) stack->removeControl(control);
        return true;
      case kQdChunkTypeGroup:
        // A control in a group leaves the group only; the stack's own control list is not changed
        // here.
        static_cast<QdGroup *>(owner)->removeChild(static_cast<QdControl *>(control), true);
        return true;
      case kQdChunkTypeStack:
        static_cast<QdStack *>(owner)->removeControl(control);
        return true;
      default:
        return true;
    }
  }
  // Returns false with nothing changed when neither a card nor a stack's current card can be
  // found.
  bool restoreControl(QdObject *control, uint32_t layer) override {
    // Back to the card it left, or to the current card of the stack that owned it; a control
    // whose owner is gone has no place to go back to.
    QdObject *owner = control->getOwner();
    QdCard *card = AsCard(owner);
    if (card == nullptr && QdObjectAsStack(owner) != nullptr) card = QdObjectAsStack(owner)->currentCard;
    QdStack *stack = card != nullptr ? card->getStackObject() : nullptr;
    if (stack == nullptr) return false;
    // A card that was closed while the control went kept its entry; it is made anew.
    if (QdCardObjectEntry *stale = card->findEntry(control->id)) card->deleteEntry(stale);
    // The stack takes the control before the card refers to it, and the layer is set last, once
    // the card has an entry to move.
    stack->appendControl(control);
    card->appendControl(control);
    card->setControlLayer(control, layer);
    // Selecting the control again must not send messages to scripts. The earlier value is put back
    // instead of plain false, so a lock already in force stays.
    const bool locked = gEngineSettings.lockMessages;
    gEngineSettings.lockMessages = true;
    gSelection.add(control, false);
    gEngineSettings.lockMessages = locked;
    return true;
  }
  void placeControl(QdObject *control, uint32_t cardId) override {
    QdObject *owner = control->getOwner();
    // A group's children get their ids before the group is attached anywhere.
    if (control->getChunkType() == kQdChunkTypeGroup)
      static_cast<QdGroup *>(control)->assignChildIds();
    if (owner != nullptr && owner->getChunkType() == kQdChunkTypeGroup) {
      // Inside a group the control belongs to the group alone, and cardId plays no part.
      static_cast<QdGroup *>(owner)->appendControl(static_cast<QdControl *>(control));
      return;
    }
    QdStack *stack = QdObjectFindStack(control);
    if (stack == nullptr) return;
    // If the id matches no card, or there is no current card, the control still joins the stack's
    // list but appears on no card.
    QdCard *card = cardId != 0 ? stack->findCardById(cardId) : stack->currentCard;
    stack->appendControl(control);
    if (card != nullptr) card->appendControl(control);
  }
  void uncacheObject(QdObject *stack, QdObject *object) override {
    if (QdStack *s = QdObjectAsStack(stack)) s->uncacheObject(object);
  }
  QdParentScriptUse *createParentScriptUse(QdObject *object, uint32_t behaviorId,
                                           QdNameRef stackName) override {
    return QdParentScriptUseCreate(object, behaviorId, stackName);
  }
  QdParentScript *getParentScript(QdParentScriptUse *use) override {
    return use != nullptr ? use->getParentScript() : nullptr;
  }
  bool visitSubstacks(QdObject *stack, uint32_t options, QdObjectVisitor *visitor) override {
    return QdStackVisitSubstacks(stack, options, visitor);
  }
  QdParentScriptUse *cloneParentScriptUse(QdParentScriptUse *use, QdObject *object) override {
    return QdParentScriptUse::clone(use, object);
  }
  void destroyParentScriptUse(QdParentScriptUse *use) override { QdParentScriptUse::destroy(use); }
  void unbindParentScriptObject(QdObject *object) override { QdParentScriptUnbindObject(object); }
  // Unlike getParentScript, this needs a use that is not null and has a parent script.
  QdObject *getBehaviorObject(QdParentScriptUse *use) override {
    return use->getParentScript()->getObject();
  }
  QdParentScriptUse *getChainedUse(QdParentScriptUse *use) override { return use->getChained(); }
  QdVariable *getBehaviorScriptLocal(QdParentScriptUse *use, uint16_t index) override {
    return use->getScriptLocal(index);
  }
  void remapBehaviorScriptLocals(QdObject *behavior, const uint16_t *map, uint32_t count,
                                 QdHandlerList *list) override {
    QdParentScriptRemapLocals(behavior, map, count, list);
  }
  void dropBehaviorScriptLocals(QdObject *behavior) override {
    QdParentScriptFlushLocals(behavior);
  }
  // Null unless the stack has a tile cache, so callers can skip tile work altogether. The pointer
  // leads into the stack's view and is good only as long as that view lives.
  QdLayerTiles *getLayerTiles(QdObject *stack) override {
    QdStack *s = QdObjectAsStack(stack);
    return s != nullptr && s->view != nullptr && s->view->tileCache != nullptr ? &s->view->tiles
                                                                               : nullptr;
  }
  void invalidateRect(QdObject *stack, const QdRectangle &rect) override {
    if (QdStack *s = QdObjectAsStack(stack)) s->invalidateRect(rect);
  }
  // The card is checked but the control is not: it must not be null when the card is a real one.
  void invalidateSelection(QdObject *card, QdObject *control) override {
    if (QdCard *c = AsCard(card)) QdCardInvalidateRect(c, control->rect);
  }
};

StackServices gStackLibraryServices;

}  // namespace

// Connects the stack library to the engine. The services object is static, so the pointer stored
// in gStackServices remains good after this returns; the last call likewise sets gRedrawServices,
// through which stacks are drawn.
void QdStackLibraryInitialize() {
  QdStackRegisterRecordClasses();
  gStackServices = &gStackLibraryServices;
  QdStackInstallPropertyServices();
  QdStacksInUseInstallProperty();
  QdStackInstallChunkLookups();
  QdStackViewInstallRedrawServices();
}
