// The selection and the one-level undo list. The selection knows the selected objects through
// weak handles, in selection order (the first is the primary object), and reports changes with
// "selectedObjectChanged". The undo list keeps one entry per object the last editing operation
// touched; undoing reverses them and rebuilds the list backwards, so undoing again redoes.
#pragma once

#include <cstdint>

#include "engine/object/object.h"

struct QdUndoRecord {
  uint32_t kind = 0;  // 0 move {dx, dy}, 2 delete {former layer}; 4-7 carry objects
  int16_t first = 0;
  int16_t second = 0;
  QdObject *objects = nullptr;  // ring, owned, for kinds 4-7
};

class QdSelectionEntry : public QdListNode {
 public:
  // Selects the object.
  explicit QdSelectionEntry(QdObject *object);
  // Deselects the object when it still exists.
  ~QdSelectionEntry() override;
  // The entry lets go of its object without deselecting it.
  void release() { object.reset(); }
  QdObjectHandle object;
};

class QdSelectionList {
 public:
  QdSelectionList() = default;
  ~QdSelectionList() { free(); }
  QdSelectionList(const QdSelectionList &) = delete;
  QdSelectionList &operator=(const QdSelectionList &) = delete;

  // Clears the selection first when it holds objects of another stack, or a card or stack of
  // the same one.
  void add(QdObject *object, bool notify);
  void selectOnly(QdObject *object);
  void remove(QdObject *object, bool notify);
  void clear(bool notify);
  void prune();
  QdObject *getFirst();
  void makePrimary(QdObject *object);
  bool getLongIds(QdStringRef *r_ids);
  // Orders the entries by the objects' layers on their cards, bottom first; stable.
  void sortByLayer();
  bool canDeleteAll();
  uint32_t count() const;
  bool contains(const QdObject *object) const;
  void startDrag(int16_t x, int16_t y, bool duplicate);
  // Moves every selected object whose location is not locked by the pointer's step since the
  // last point.
  void dragTo(int16_t x, int16_t y);
  // Records the move of every selected object as undo; false when nothing moved.
  bool endDrag();
  void setPasting(bool pasting) { pasting_ = pasting; }
  void free();

 private:
  QdSelectionEntry *find(const QdObject *object) const;
  void destroy(QdSelectionEntry *entry);

  QdSelectionEntry *entries_ = nullptr;
  QdPoint dragStart_ = {0, 0};
  QdPoint dragCurrent_ = {0, 0};
  bool pasting_ = false;
  bool duplicateOnDrag_ = false;
};

class QdUndoEntry : public QdListNode {
 public:
  QdUndoEntry(QdObject *object, QdUndoRecord *record) : object(object), record(record) {}
  // Frees the object's undo data; a deleted object kept only for undo goes with it.
  ~QdUndoEntry() override;
  QdObject *object;
  QdUndoRecord *record;
};

struct QdUndoList {
  QdUndoEntry *entries = nullptr;
};

extern QdSelectionList gSelection;
extern QdUndoList gUndoList;

// Takes the record; sends "undoChanged" to the default stack's current card.
void QdUndoListAdd(QdUndoList *list, QdObject *object, QdUndoRecord *record);
void QdUndoListClear(QdUndoList *list);
void QdUndoListRemoveObject(QdUndoList *list, QdObject *object);
QdObject *QdUndoListGetFirstObject(const QdUndoList *list);
QdUndoRecord *QdUndoListGetFirstRecord(const QdUndoList *list);
bool QdUndoListUndo(QdUndoList *list);
void QdUndoListFree(QdUndoList *list);

// The object's layer among every control of its card (1 the bottom); 0 when it is on none.
uint32_t QdObjectGetLayer(const QdObject *object);
