// The selection list and the undo list.
#include "engine/stack/selection.h"

#include <algorithm>
#include <vector>

#include "engine/stack/group.h"
#include "engine/stack/stack_object.h"

QdSelectionList gSelection;
QdUndoList gUndoList;

namespace {

void Send(QdObject *object, const char *message) {
  if (object != nullptr)
    object->handleMessage(kQdHandlerTypeMessage, QdNAME(message), nullptr, nullptr);
}

QdObject *StackOf(QdObject *object) {
  while (object != nullptr && object->getChunkType() != kQdChunkTypeStack)
    object = object->getOwner();
  return object;
}

// Counts the controls of a group's tree up to the object; true when it was found.
bool CountLayers(QdObject *control, const QdObject *target, uint32_t *x_layer) {
  ++*x_layer;
  if (control == target) return true;
  if (control->getChunkType() == kQdChunkTypeGroup)
    for (QdObject *child : QdListRange<QdObject>(static_cast<QdGroup *>(control)->children))
      if (CountLayers(child, target, x_layer)) return true;
  return false;
}

}  // namespace

uint32_t QdObjectGetLayer(const QdObject *object) {
  QdObject *stack = StackOf(const_cast<QdObject *>(object));
  if (stack == nullptr || !object->isControl()) return 0;
  QdCard *card = static_cast<QdStack *>(stack)->currentCard;
  if (card == nullptr) return 0;
  uint32_t layer = 0;
  for (QdCardObjectEntry *entry : QdListRange<QdCardObjectEntry>(card->objects)) {
    QdObject *control = card->resolveEntry(entry);
    if (control != nullptr && CountLayers(control, object, &layer)) return layer;
  }
  return 0;
}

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
  entry->removeFrom(reinterpret_cast<QdListNode **>(&entries_));
  delete entry;
}

void QdSelectionList::prune() {
  std::vector<QdSelectionEntry *> dead;
  for (QdSelectionEntry *entry : QdListRange<QdSelectionEntry>(entries_))
    if (!entry->object.isValid()) dead.push_back(entry);
  for (QdSelectionEntry *entry : dead) destroy(entry);
}

void QdSelectionList::add(QdObject *object, bool notify) {
  prune();
  if (entries_ != nullptr) {
    QdObject *first = entries_->object.get();
    if (StackOf(first) != StackOf(object) || !first->isControl()) clear(false);
  }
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
  entry->removeFrom(reinterpret_cast<QdListNode **>(&entries_));
  if (notify) Send(object, "selectedObjectChanged");
  delete entry;
}

void QdSelectionList::clear(bool notify) {
  if (pasting_) return;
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

void QdSelectionList::makePrimary(QdObject *object) {
  if (QdSelectionEntry *entry = find(object))
    entry->moveToFront(reinterpret_cast<QdListNode **>(&entries_));
}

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

void QdSelectionList::sortByLayer() {
  prune();
  std::vector<QdSelectionEntry *> sorted;
  for (QdSelectionEntry *entry : QdListRange<QdSelectionEntry>(entries_)) sorted.push_back(entry);
  std::stable_sort(sorted.begin(), sorted.end(), [](QdSelectionEntry *a, QdSelectionEntry *b) {
    return QdObjectGetLayer(a->object.get()) < QdObjectGetLayer(b->object.get());
  });
  for (QdSelectionEntry *entry : sorted) {
    entry->removeFrom(reinterpret_cast<QdListNode **>(&entries_));
    entry->appendTo(reinterpret_cast<QdListNode **>(&entries_));
  }
}

bool QdSelectionList::canDeleteAll() {
  prune();
  if (entries_ == nullptr) return false;
  for (QdSelectionEntry *entry : QdListRange<QdSelectionEntry>(entries_))
    if (!entry->object->isDeletable()) return false;
  return true;
}

uint32_t QdSelectionList::count() const {
  uint32_t n = 0;
  for (QdSelectionEntry *entry : QdListRange<QdSelectionEntry>(entries_))
    if (entry->object.isValid()) ++n;
  return n;
}

bool QdSelectionList::contains(const QdObject *object) const {
  return find(object) != nullptr;
}

void QdSelectionList::startDrag(int16_t x, int16_t y, bool duplicate) {
  if (entries_ == nullptr) return;
  dragStart_ = dragCurrent_ = QdPoint{x, y};
  duplicateOnDrag_ = duplicate;
}

void QdSelectionList::dragTo(int16_t x, int16_t y) {
  // Snapping to the grid and duplicating drags come with the editing commands; a headless
  // engine moves by the pointer's step alone.
  int16_t dx = int16_t(x - dragCurrent_.x), dy = int16_t(y - dragCurrent_.y);
  for (QdSelectionEntry *entry : QdListRange<QdSelectionEntry>(entries_)) {
    QdObject *object = entry->object.get();
    if (object == nullptr || object->getFlag(kQdObjectFlagLockLocation)) continue;
    QdRectangle moved = object->rect;
    moved.x = int16_t(moved.x + dx);
    moved.y = int16_t(moved.y + dy);
    object->setRectangle(moved);
  }
  dragCurrent_ = QdPoint{x, y};
}

bool QdSelectionList::endDrag() {
  if (dragCurrent_.x == dragStart_.x && dragCurrent_.y == dragStart_.y) return false;
  QdUndoListClear(&gUndoList);
  for (QdSelectionEntry *entry : QdListRange<QdSelectionEntry>(entries_)) {
    QdObject *object = entry->object.get();
    if (object == nullptr) continue;
    QdUndoRecord *record = new QdUndoRecord;
    record->kind = 0;
    record->first = int16_t(dragCurrent_.x - dragStart_.x);
    record->second = int16_t(dragCurrent_.y - dragStart_.y);
    QdUndoListAdd(&gUndoList, object, record);
  }
  return true;
}

void QdSelectionList::free() {
  bool pasting = std::exchange(pasting_, false);
  clear(false);
  pasting_ = pasting;
}

QdUndoEntry::~QdUndoEntry() {
  if (object != nullptr) object->freeUndo(record);
  if (record->kind == 2) delete object;
  if (record->kind >= 4 && record->kind <= 7) QdDeleteObjectRing(&record->objects);
  delete record;
}

void QdUndoListAdd(QdUndoList *list, QdObject *object, QdUndoRecord *record) {
  QdUndoEntry *entry = new QdUndoEntry(object, record);
  entry->appendTo(reinterpret_cast<QdListNode **>(&list->entries));
  QdObject *stack = gDefaultStack.get();
  if (stack != nullptr && stack->getChunkType() == kQdChunkTypeStack)
    Send(static_cast<QdStack *>(stack)->currentCard, "undoChanged");
}

void QdUndoListClear(QdUndoList *list) {
  while (list->entries != nullptr)
    delete list->entries->removeFrom(reinterpret_cast<QdListNode **>(&list->entries));
}

void QdUndoListRemoveObject(QdUndoList *list, QdObject *object) {
  for (QdUndoEntry *entry : QdListRange<QdUndoEntry>(list->entries)) {
    if (entry->object != object) continue;
    entry->removeFrom(reinterpret_cast<QdListNode **>(&list->entries));
    // The object is going away itself: the entry must not destroy it too.
    if (entry->record->kind == 2) entry->object = nullptr;
    delete entry;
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
  while (list->entries != nullptr)
    entries.push_back(static_cast<QdUndoEntry *>(
        list->entries->removeFrom(reinterpret_cast<QdListNode **>(&list->entries))));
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
