// The selection list and the undo list: selecting, dragging, deleting, copying, cutting,
// grouping and duplicating what is selected, and undoing the last of these.
#include "engine/stack/selection.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/script/script.h"
#include "engine/stack/card_render.h"
#include "engine/stack/group.h"
#include "engine/stack/object_blob.h"
#include "engine/stack/open_stack_list.h"
#include "engine/stack/stack_object.h"
#include "platform/linux-ui/linux_ui.h"

QdSelectionList gSelection;
QdObjectHandle gActivePaintImage;
QdUndoList gUndoList;
// These three hooks start out null, and whoever calls one has to test it first, as the copy below
// does.
bool (*gSelectionCopyImageData)(QdObject *image, QdDataRef *r_data) = nullptr;
bool (*gSelectionPasteIntoEditedImage)(QdDataRef picture) = nullptr;
bool (*gSelectionPasteIntoActiveField)() = nullptr;

namespace {

// Accepts null, so callers can pass what a handle returns even when the object has died in the
// meantime.
void Send(QdObject *object, const char *message) {
  if (object != nullptr)
    object->handleMessage(kQdHandlerTypeMessage, QdNAME(message), nullptr, nullptr);
}

// The search starts with the object itself, so a stack gives itself. Null comes back for a null
// object or one whose owners include no stack.
QdObject *StackOf(QdObject *object) {
  while (object != nullptr && object->getChunkType() != kQdChunkTypeStack)
    object = object->getOwner();
  return object;
}

// The card a part of a blob names for the object: the card showing it, else none.
uint32_t CardIdOf(QdObject *object) {
  for (QdObject *owner = object; owner != nullptr; owner = owner->getOwner())
    if (owner->getChunkType() == kQdChunkTypeCard) return owner->id;
  return 0;
}

constexpr uint16_t kExecErrorGroupShared = 723;
constexpr uint16_t kExecErrorGroupOwners = 782;

void AddExecError(uint16_t code, uint16_t line, uint16_t column) {
  if (gExecErrors != nullptr) gExecErrors->addAt(code, line, column);
}

// Runs the operation with errors locked out.
bool Quietly(QdSelectionList *list, bool (QdSelectionList::*operation)()) {
  // A count and not a flag, so that locked operations can nest.
  ++gErrorLock;
  bool done = (list->*operation)();
  --gErrorLock;
  return done;
}

}  // namespace

// The layer is a position on a card, so the search climbs through enclosing groups to the card or
// stack that holds the outermost one. For a stack, its current card decides. The result is 0 for
// objects that are not controls and for those with no card to ask.
uint32_t QdObjectGetLayer(const QdObject *object) {
  if (!object->isControl()) return 0;
  QdObject *owner = object->getOwner();
  while (owner != nullptr && owner->getChunkType() == kQdChunkTypeGroup) owner = owner->getOwner();
  QdCard *card = nullptr;
  if (owner != nullptr && owner->getChunkType() == kQdChunkTypeCard)
    card = static_cast<QdCard *>(owner);
  else if (owner != nullptr && owner->getChunkType() == kQdChunkTypeStack)
    card = static_cast<QdStack *>(owner)->currentCard;
  return card != nullptr ? card->getLayerOfControl(object) : 0;
}

// An entry's lifetime carries the object's selected state: making one selects the object and
// deleting it deselects the object, provided the handle still finds it.
QdSelectionEntry::QdSelectionEntry(QdObject *selected) : object(selected) {
  selected->select();
}

QdSelectionEntry::~QdSelectionEntry() {
  if (QdObject *selected = object.get()) selected->deselect();
}

QdSelectionEntry *QdSelectionList::find(const QdObject *object) const {
  for (QdSelectionEntry *entry : QdListRange<QdSelectionEntry>(entries_))
    if (entry->object.get() == object) return entry;
  return nullptr;
}

void QdSelectionList::destroy(QdSelectionEntry *entry) {
  // The entry is unlinked first, because removal may have to move the list's head. The cast treats
  // the typed head as a plain node pointer, which requires the node to sit at the very start of an
  // entry.
  entry->removeFrom(reinterpret_cast<QdListNode **>(&entries_));
  delete entry;
}

void QdSelectionList::prune() {
  // Dead entries are gathered first and destroyed afterwards, since destroying one during the walk
  // would pull the ring from under the iteration.
  std::vector<QdSelectionEntry *> dead;
  for (QdSelectionEntry *entry : QdListRange<QdSelectionEntry>(entries_))
    if (!entry->object.isValid()) dead.push_back(entry);
  for (QdSelectionEntry *entry : dead) destroy(entry);
}

void QdSelectionList::add(QdObject *object, bool notify) {
  prune();
  if (entries_ != nullptr) {
    QdObject *first = entries_->object.get();
    // Objects can join a selection only if it belongs to the same stack and begins with a control.
    // With a button of one stack selected, adding a button of another leaves just the second. The
    // clearing is silent so that the change sends one message, and it does nothing during a paste.
    if (StackOf(first) != StackOf(object) || !first->isControl()) clear(false);
  }
  // An object already in the list is left where it is and no message goes out. This test comes
  // after the clearing, so selecting the same card again makes a new entry and does notify.
  if (find(object) != nullptr) return;
  QdSelectionEntry *entry = new QdSelectionEntry(object);
  entry->appendTo(reinterpret_cast<QdListNode **>(&entries_));
  if (notify) Send(object, "selectedObjectChanged");
}

void QdSelectionList::selectOnly(QdObject *object) {
  clear(false);
  add(object, true);
}

void QdSelectionList::remove(QdObject *object, bool notify) {
  prune();
  QdSelectionEntry *entry = find(object);
  if (entry == nullptr) return;
  // The entry leaves the ring before the message, so scripts see a selection without the object.
  // The object is deselected only afterwards, when the entry is deleted.
  entry->removeFrom(reinterpret_cast<QdListNode **>(&entries_));
  if (notify) Send(object, "selectedObjectChanged");
  delete entry;
}

// Empties the list from the back and notifies the object that was first. With A, B and C selected,
// C goes first and A receives the message. During a paste the selection is kept as it is.
void QdSelectionList::clear(bool notify) {
  if (pasting_) return;
  // A handle, so that an object which dies while the entries are destroyed turns into null and
  // Send skips it.
  QdObjectHandle last;
  while (entries_ != nullptr) {
    QdSelectionEntry *entry = static_cast<QdSelectionEntry *>(entries_->getPrev());
    last = entry->object;
    destroy(entry);
  }
  if (notify) Send(last.get(), "selectedObjectChanged");
}

QdObject *QdSelectionList::getFirst() {
  prune();
  return entries_ != nullptr ? entries_->object.get() : nullptr;
}

// The entry at the front is the primary object, the one whose snapped position leads a drag. An
// object that is not selected changes nothing.
void QdSelectionList::makePrimary(QdObject *object) {
  if (QdSelectionEntry *entry = find(object))
    entry->moveToFront(reinterpret_cast<QdListNode **>(&entries_));
}

// Gives one long id per line in list order, and an empty string for an empty selection. On failure
// r_ids is not written.
bool QdSelectionList::getLongIds(QdStringRef *r_ids) {
  prune();
  QdAutoRef<QdStringRef> ids;
  if (!QdStringCreateMutable(0, &ids)) return false;
  bool first = true;
  for (QdSelectionEntry *entry : QdListRange<QdSelectionEntry>(entries_)) {
    QdAutoRef<QdStringRef> long_id;
    if (!entry->object->formatName(kQdPropertyLongId, &long_id) ||
        !QdStringAppendFormat(ids, first ? "%@" : "\n%@", long_id.get()))
      return false;
    first = false;
  }
  *r_ids = ids.take();
  return true;
}

// Puts the entries in order from the lowest layer up, which also makes the lowest object the
// primary one. Objects on equal layers, such as those that report 0, keep their order.
void QdSelectionList::sortByLayer() {
  prune();
  std::vector<QdSelectionEntry *> sorted;
  for (QdSelectionEntry *entry : QdListRange<QdSelectionEntry>(entries_)) sorted.push_back(entry);
  std::stable_sort(sorted.begin(), sorted.end(), [](QdSelectionEntry *a, QdSelectionEntry *b) {
    return QdObjectGetLayer(a->object.get()) < QdObjectGetLayer(b->object.get());
  });
  // Moving each entry to the back in sorted order rebuilds the ring. With A on layer 5, B on 2 and
  // C on 9, moving B, A and then C turns A B C into B A C.
  for (QdSelectionEntry *entry : sorted) {
    entry->removeFrom(reinterpret_cast<QdListNode **>(&entries_));
    entry->appendTo(reinterpret_cast<QdListNode **>(&entries_));
  }
}

bool QdSelectionList::canDeleteAll() {
  prune();
  // False for an empty selection, so deleteObjects can use the first entry once this has passed.
  if (entries_ == nullptr) return false;
  for (QdSelectionEntry *entry : QdListRange<QdSelectionEntry>(entries_))
    if (!entry->object->isDeletable()) return false;
  return true;
}

uint32_t QdSelectionList::count() const {
  uint32_t n = 0;
  // This method is const and cannot prune, so dead entries are skipped instead.
  for (QdSelectionEntry *entry : QdListRange<QdSelectionEntry>(entries_))
    if (entry->object.isValid()) ++n;
  return n;
}

bool QdSelectionList::contains(const QdObject *object) const {
  return find(object) != nullptr;
}

void QdSelectionList::startDrag(int16_t x, int16_t y, bool duplicate) {
  if (entries_ == nullptr) return;
  // Both points start out equal, which endDrag reads as no movement.
  dragStart_ = dragCurrent_ = QdPoint{x, y};
  duplicateOnDrag_ = duplicate;
}

// Moves the selection by the step from dragCurrent_ to the mouse, corrected so that the primary
// object lands on the grid. It walks a copy of the handles, because duplicating replaces the
// entries and an object may disappear on the way.
void QdSelectionList::dragTo(int16_t x, int16_t y) {
  int32_t to_x = x, to_y = y;
  bool primary = true;
  for (const QdObjectHandle &handle : copyHandles()) {
    QdObject *object = handle.get();
    if (object == nullptr) continue;
    QdRectangle moved =
        QdRectangleOffset(object->rect, to_x - dragCurrent_.x, to_y - dragCurrent_.y);
    if (primary) {
      primary = false;
      // Say dragCurrent_.x is 100, the mouse is at 107 and the primary object is at 40. It would
      // move to 47; if that snaps to 50, the step becomes 10, to_x becomes 110 and the others move
      // by 10 too.
      QdSnapToGrid(&moved.x);
      QdSnapToGrid(&moved.y);
      // Every other object follows the primary object's snapped step.
      to_x = dragCurrent_.x + (moved.x - object->rect.x);
      to_y = dragCurrent_.y + (moved.y - object->rect.y);
      // Copies are made at the first step that really moves the object, so a click without
      // movement duplicates nothing. The flag is cleared before the call below, which would
      // otherwise duplicate again.
      if (duplicateOnDrag_ && (moved.x != object->rect.x || moved.y != object->rect.y)) {
        duplicateOnDrag_ = false;
        QdObject *clone = duplicate(object);
        if (clone != nullptr) {
          clone->setFlag(false, kQdObjectFlagLockLocation);
          clone->takeMouseFocus(clone);
          constexpr uint32_t kMoved =
              uint32_t(kQdControlStateMoving) | uint32_t(kQdObjectStatePressed);
          // The moving and pressed states pass from the original to its clone. They must be read
          // from the original before the next line clears them there.
          clone->setStateFlag(true, object->getState() & kMoved);
          object->setStateFlag(false, kMoved);
        }
        // The selection now holds the clones and dragCurrent_ is unchanged, so the same mouse
        // position is applied again, this time to them. The originals stay where they were.
        dragTo(x, y);
        return;
      }
    }
    QdControl *control = object->asControl();
    if (control == nullptr || !control->isMovable()) continue;
    control->layerSetRect(moved, false);
    control->updateParentGroupBounds();
  }
  // This is the snapped position and not the mouse's, so the remainder carries over. After the
  // step to 110 in the example, a mouse at 113 asks for 3 more, and no drift builds up.
  dragCurrent_ = QdPoint{int16_t(to_x), int16_t(to_y)};
}

bool QdSelectionList::endDrag() {
  if (dragCurrent_.x == dragStart_.x && dragCurrent_.y == dragStart_.y) return false;
  // Undo covers one operation, so the records of the earlier one go first. A drag that ended where
  // it began has returned already and keeps them.
  QdUndoListClear(&gUndoList);
  for (QdSelectionEntry *entry : QdListRange<QdSelectionEntry>(entries_)) {
    QdObject *object = entry->object.get();
    if (object == nullptr) continue;
    QdUndoRecord *record = new QdUndoRecord;
    record->kind = 0;
    // The record holds the whole snapped movement: a drag from 100 to 110 stores 10.
    record->first = int16_t(dragCurrent_.x - dragStart_.x);
    record->second = int16_t(dragCurrent_.y - dragStart_.y);
    QdUndoListAdd(&gUndoList, object, record);
  }
  return true;
}

// Unlinks the first entry and hands it over; the caller must delete it, which also deselects the
// object.
QdSelectionEntry *QdSelectionList::takeFirst() {
  if (entries_ == nullptr) return nullptr;
  return static_cast<QdSelectionEntry *>(
      entries_->removeFrom(reinterpret_cast<QdListNode **>(&entries_)));
}

// A snapshot for loops whose body can change the selection. Each handle has to be asked for its
// object again when its turn comes.
std::vector<QdObjectHandle> QdSelectionList::copyHandles() const {
  std::vector<QdObjectHandle> handles;
  for (QdSelectionEntry *entry : QdListRange<QdSelectionEntry>(entries_))
    if (entry->object.isValid()) handles.push_back(entry->object);
  return handles;
}

bool QdSelectionList::deleteObjects() {
  if (!canDeleteAll()) return false;
  QdUndoListClear(&gUndoList);
  // Taken now because the list is empty by the time the message is sent, and held as a handle in
  // case the scripts run meanwhile destroy the stack.
  QdObjectHandle stack(StackOf(entries_->object.get()));
  // Each entry leaves the ring before its object is deleted, so scripts run by the delete
  // messages see a selection without it.
  while (QdSelectionEntry *entry = takeFirst()) {
    QdObject *object = entry->object.get();
    if (object != nullptr && object->isControl()) {
      // The layer is read while the object is still on its card, and the undo record keeps it.
      // Entries that are not controls only leave the selection.
      const uint32_t layer = QdObjectGetLayer(object);
      if (object->deleteObject(true)) {
        QdUndoRecord *record = new QdUndoRecord;
        record->kind = kQdUndoDelete;
        record->first = int16_t(layer);
        QdUndoListAdd(&gUndoList, object, record);
        entry->release();
      }
    }
    delete entry;
  }
  Send(stack.get(), "selectedObjectChanged");
  return true;
}

// Writes the objects to a blob, stores that on the clipboard and, for a cut, deletes them
// afterwards. False means that it stopped before the clipboard was cleared. Cutting adds no undo
// records here.
bool QdSelectionList::copyOrCut(bool cut) {
  prune();
  if (entries_ == nullptr) return false;
  const std::vector<QdObjectHandle> selected = copyHandles();
  QdObjectHandle stack(StackOf(selected.front().get()));
  QdObjectBlobWriter writer(true);
  for (const QdObjectHandle &handle : selected)
    writer.writeObject(handle.get(), CardIdOf(handle.get()));
  QdAutoRef<QdDataRef> data;
  const bool written = !writer.hasFailed() && writer.takeData(&data) && QdDataGetLength(data) != 0;
  // The blob is complete before the clipboard is locked, so a failure to write the objects leaves
  // the earlier contents in place.
  if (!written || !gClipboard->lockAndPull()) return false;
  // What an earlier copy left (an image's picture beside its objects) goes with the new copy.
  gClipboard->clear();
  const bool stored = gClipboard->addObjects(data);
  // An image selected alone goes as image data too, for programs that take no objects.
  if (stored && selected.size() == 1 && gSelectionCopyImageData != nullptr) {
    QdObject *object = selected.front().get();
    QdAutoRef<QdDataRef> picture;
    if (object != nullptr && object->getChunkType() == kQdChunkTypeImage) {
      // The objects are there already; data no other program reads keeps the copy whole.
      if (!gSelectionCopyImageData(object, &picture) || !gClipboard->addImage(picture))
        QdErrorReset();
    }
  }
  gClipboard->unlock();
  // The failure is reported through the result, and returning here keeps a cut from deleting
  // objects that were not stored.
  if (!stored) {
    QdResultSetCStringCopy("can't write to clipboard");
    return true;
  }
  if (!cut) return true;
  for (const QdObjectHandle &handle : selected) {
    QdObject *object = handle.get();
    // Messages sent by earlier deletions may have destroyed this object, and one that refuses to
    // be deleted stays.
    if (object == nullptr || !object->deleteObject(true)) continue;
    if (object->getChunkType() == kQdChunkTypeStack)
      gOpenStacks.remove(static_cast<QdStack *>(object));
    object->scheduleDeletion(false);
  }
  Send(stack.get(), "selectedObjectChanged");
  return true;
}

bool QdSelectionList::copyQuietly() {
  return Quietly(this, &QdSelectionList::copy);
}

bool QdSelectionList::cutQuietly() {
  return Quietly(this, &QdSelectionList::cut);
}

bool QdSelectionList::deleteQuietly() {
  return Quietly(this, &QdSelectionList::deleteObjects);
}

// Returns false only with an execution error added. If nothing is selected, or the first object is
// no control or has no owner, it returns true with a null group. All entries are checked before
// any object moves, so a refusal leaves the owners as they were.
bool QdSelectionList::group(uint16_t line, uint16_t column, QdGroup **r_group) {
  *r_group = nullptr;
  prune();
  QdResultClear();
  QdObject *first = entries_ != nullptr ? entries_->object.get() : nullptr;
  if (first == nullptr || !first->isControl()) return true;
  QdObject *owner = first->getOwner();
  if (owner == nullptr) return true;
  for (QdSelectionEntry *entry : QdListRange<QdSelectionEntry>(entries_)) {
    QdObject *object = entry->object.get();
    if (object->getChunkType() == kQdChunkTypeGroup && static_cast<QdGroup *>(object)->isShared()) {
      AddExecError(kExecErrorGroupShared, line, column);
      return false;
    }
    if (object->getOwner() != owner) {
      AddExecError(kExecErrorGroupOwners, line, column);
      return false;
    }
  }
  // Sorting makes the children enter the group in layer order and puts the lowest one first. Its
  // layer becomes the group's: children on 4, 7 and 9 give a group on layer 4. It must be read
  // before the objects leave their owner.
  sortByLayer();
  const uint32_t layer = QdObjectGetLayer(entries_->object.get());
  QdStack *stack = StackOf(owner) != nullptr ? static_cast<QdStack *>(StackOf(owner)) : nullptr;
  QdObject *ring = nullptr;
  while (QdSelectionEntry *entry = takeFirst()) {
    QdObject *object = entry->object.get();
    // Deletes the entry, and so deselects the object, before the object changes owner.
    delete entry;
    if (object == nullptr) continue;
    if (owner->getChunkType() == kQdChunkTypeGroup) {
      static_cast<QdGroup *>(owner)->removeChild(static_cast<QdControl *>(object), true);
    } else {
      // A control on a card is known in two places, the card's entry and the stack's controls, and
      // must leave both. One owned directly by the stack leaves only the latter.
      if (owner->getChunkType() == kQdChunkTypeCard)
        static_cast<QdCard *>(owner)->removeControlEntry(object);
      if (stack != nullptr) stack->removeControl(object);
    }
    object->appendTo(reinterpret_cast<QdListNode **>(&ring));
  }
  QdGroup *made = nullptr;
  // A group waiting in gUngroupedGroups is used first, then a clone of the template group, and a
  // plain new group only when there is neither.
  if (gUngroupedGroups != nullptr) {
    made = static_cast<QdGroup *>(
        gUngroupedGroups->removeFrom(reinterpret_cast<QdListNode **>(&gUngroupedGroups)));
  } else if (gTemplateGroup != nullptr) {
    made = static_cast<QdGroup *>(gTemplateGroup->clone(false, 0, false));
  } else {
    made = new QdGroup;
  }
  made->layerNumber = uint16_t(layer);
  made->adoptChildren(ring, owner);
  selectOnly(made);
  *r_group = made;
  return true;
}

// Clones the selected controls and makes the clones the selection. Returns the clone of the
// primary object, or null if that was not cloned. The caller names the primary object because the
// sort below can change which entry comes first.
QdObject *QdSelectionList::duplicate(QdObject *primary) {
  prune();
  sortByLayer();
  const std::vector<QdObjectHandle> sources = copyHandles();
  clear(false);
  QdObjectHandle primary_clone;
  for (const QdObjectHandle &handle : sources) {
    QdObject *source = handle.get();
    QdControl *control = source != nullptr ? source->asControl() : nullptr;
    if (control == nullptr) continue;
    QdControl *clone = control->clone(true, 0, false);
    if (clone == nullptr) continue;
    clone->select();
    source->deselect();
    // Added silently, so that the whole change sends a single message, to the primary clone.
    add(clone, false);
    if (source == primary) primary_clone = clone;
  }
  Send(primary_clone.get(), "selectedObjectChanged");
  // The handle is asked again, since the message's script may have deleted the clone.
  return primary_clone.get();
}

void QdSelectionList::redraw() {
  for (const QdObjectHandle &handle : copyHandles()) {
    QdObject *object = handle.get();
    if (object == nullptr) continue;
    QdControl *control = object->asControl();
    if (control == nullptr) {
      // A selected card or stack has no control rectangle to redraw, so its whole stack is
      // redrawn.
      if (QdStack *stack = QdObjectAsStack(StackOf(object))) stack->redrawAll();
      continue;
    }
    // The handles lie on the card's foreground, outside the control's own layers.
    QdObject *card = control->getOwner();
    while (card != nullptr && card->getChunkType() != kQdChunkTypeCard) card = card->getOwner();
    if (card != nullptr) QdCardInvalidateRect(static_cast<QdCard *>(card), control->rect);
    // Tested again because the object may have gone while the card was being invalidated.
    if (handle.isValid()) control->layerRedrawAll();
  }
}

void QdSelectionList::free() {
  // clear does nothing while pasting_ is set, so the flag is lowered for the call and then put
  // back.
  bool pasting = std::exchange(pasting_, false);
  clear(false);
  pasting_ = pasting;
}

namespace {

// The object an undo entry is destroying: the entry has left the list already, so the object's
// own request to drop its entries finds nothing and need not walk the list.
QdObject *gObjectLeavingWithItsEntry = nullptr;

}  // namespace

// The record's kind decides what the entry owns: with kind 2 the object itself, with kinds 4 to 7
// the ring of objects in the record. The object releases its share of the record first, while both
// still exist, and the record goes last.
QdUndoEntry::~QdUndoEntry() {
  if (object != nullptr) object->freeUndo(record);
  if (record->kind == 2) {
    // The earlier value is kept and restored, because destroying one object can lead to the
    // destruction of another entry.
    QdObject *leaving = std::exchange(gObjectLeavingWithItsEntry, object);
    delete object;
    gObjectLeavingWithItsEntry = leaving;
  }
  if (record->kind >= 4 && record->kind <= 7) QdDeleteObjectRing(&record->objects);
  delete record;
}

// Takes ownership of the record through the new entry. The entry is in the list before the message
// goes to the default stack's current card, so a script handling it finds the list up to date.
void QdUndoListAdd(QdUndoList *list, QdObject *object, QdUndoRecord *record) {
  QdUndoEntry *entry = new QdUndoEntry(object, record);
  ++list->generation;
  entry->appendTo(reinterpret_cast<QdListNode **>(&list->entries));
  QdObject *stack = gDefaultStack.get();
  if (stack != nullptr && stack->getChunkType() == kQdChunkTypeStack)
    if (QdCard *card = static_cast<QdStack *>(stack)->currentCard)
      card->handleMessage(kQdHandlerTypeMessage, gNameUndoChanged, nullptr, nullptr);
}

void QdUndoListClear(QdUndoList *list) {
  // The generation changes with every add and clear, even a clear of an empty list.
  ++list->generation;
  // Each entry is unlinked before it is deleted, so code run by its destructor finds a list
  // without it.
  while (list->entries != nullptr)
    delete list->entries->removeFrom(reinterpret_cast<QdListNode **>(&list->entries));
}

void QdUndoListRemoveObject(QdUndoList *list, QdObject *object) {
  if (object == gObjectLeavingWithItsEntry) return;
  for (QdUndoEntry *entry : QdListRange<QdUndoEntry>(list->entries)) {
    if (entry->object != object) continue;
    entry->removeFrom(reinterpret_cast<QdListNode **>(&list->entries));
    // The object is going away itself: the entry must not destroy it too.
    if (entry->record->kind == 2) entry->object = nullptr;
    delete entry;
    // Only the first entry for the object is removed, and the walk has to stop here because the
    // ring has changed.
    return;
  }
}

QdObject *QdUndoListGetFirstObject(const QdUndoList *list) {
  return list->entries != nullptr ? list->entries->object : nullptr;
}

QdUndoRecord *QdUndoListGetFirstRecord(const QdUndoList *list) {
  return list->entries != nullptr ? list->entries->record : nullptr;
}

bool QdUndoListUndo(QdUndoList *list) {
  if (list->entries == nullptr) return false;
  std::vector<QdUndoEntry *> entries;
  // The list is emptied before anything is undone, so the objects meet a list that holds only the
  // entries already undone.
  while (list->entries != nullptr)
    entries.push_back(static_cast<QdUndoEntry *>(
        list->entries->removeFrom(reinterpret_cast<QdListNode **>(&list->entries))));
  // Entries 1, 2 and 3 are undone in that order and end up as 3, 2, 1. The same records are used
  // again, so undoing twice goes back and forth.
  for (QdUndoEntry *entry : entries) {
    if (entry->object != nullptr) entry->object->undo(entry->record);
    // Rebuilt backwards, so the next undo reverses this one.
    entry->insertAtFront(reinterpret_cast<QdListNode **>(&list->entries));
  }
  return true;
}

void QdUndoListFree(QdUndoList *list) {
  QdUndoListClear(list);
}
