// The selection and the one-level undo list. The selection knows the selected objects through
// weak handles, in selection order (the first is the primary object), and reports changes with
// "selectedObjectChanged". The undo list keeps one entry per object the last editing operation
// touched; undoing reverses them and rebuilds the list backwards, so undoing again redoes.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/object/object.h"

class QdGroup;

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
  // Deletes every selected control, leaving for each an undo record of its deletion that
  // brings it back; false, deleting nothing, when one of them cannot be deleted.
  bool deleteObjects();
  // Writes the selection to the clipboard as objects; cutting then deletes what was written.
  // True once the clipboard could be had.
  bool copyOrCut(bool cut);
  bool copy() { return copyOrCut(false); }
  bool cut() { return copyOrCut(true); }
  // The same with errors locked out.
  bool copyQuietly();
  bool cutQuietly();
  bool deleteQuietly();
  // Makes one group of the selected controls (the group command). A shared group among them
  // fails with 723, controls of different owners with 782, both at the line and column and
  // with the selection unchanged. With no control selected the group is null and the result
  // still true.
  bool group(uint16_t line, uint16_t column, QdGroup **r_group);
  // Replaces the selection by copies of the selected controls, placed where they are, and
  // returns the copy of the primary object.
  QdObject *duplicate(QdObject *primary);
  uint32_t count() const;
  bool contains(const QdObject *object) const;
  void startDrag(int16_t x, int16_t y, bool duplicate);
  // Moves every selected object whose location is not locked by the step the primary object
  // takes when it is snapped to the grid; a duplicating drag first makes copies, once the
  // primary object moves at all, and moves those.
  void dragTo(int16_t x, int16_t y);
  // Records the move of every selected object as undo; false when nothing moved.
  bool endDrag();
  void setPasting(bool pasting) { pasting_ = pasting; }
  // Redraws each selected control with its handles; a selected card or stack redraws its stack.
  void redraw();
  void free();

 private:
  QdSelectionEntry *find(const QdObject *object) const;
  void destroy(QdSelectionEntry *entry);
  QdSelectionEntry *takeFirst();
  // Every live selected object, in selection order.
  std::vector<QdObjectHandle> copyHandles() const;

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
  // Grows with every entry added and every clear, so a holder can tell the list is unchanged.
  uint32_t generation = 0;
};

extern QdSelectionList gSelection;
extern QdUndoList gUndoList;
// The image being painted on (the selectedImage); empty while none is. The paint tools set it.
extern QdObjectHandle gActivePaintImage;

// The picture of an image control as clipboard image data (a PNG, GIF, JPEG or BMP file): what
// a copy of an image selected alone puts beside the objects. The images library installs it;
// until then a copied image goes as objects alone.
extern bool (*gSelectionCopyImageData)(QdObject *image, QdDataRef *r_data);
// Pastes a picture into the image being painted on, as its new floating selection; false when
// no image is being painted on. The images library installs it.
extern bool (*gSelectionPasteIntoEditedImage)(QdDataRef picture);
// Pastes the clipboard's text into the field holding the text selection; false when no field
// that takes edits holds it or the clipboard holds no text. The text library installs it.
extern bool (*gSelectionPasteIntoActiveField)();

// Takes the record; sends "undoChanged" to the default stack's current card.
void QdUndoListAdd(QdUndoList *list, QdObject *object, QdUndoRecord *record);
void QdUndoListClear(QdUndoList *list);
void QdUndoListRemoveObject(QdUndoList *list, QdObject *object);
QdObject *QdUndoListGetFirstObject(const QdUndoList *list);
QdUndoRecord *QdUndoListGetFirstRecord(const QdUndoList *list);
bool QdUndoListUndo(QdUndoList *list);
void QdUndoListFree(QdUndoList *list);

// Pastes the control onto the default stack's current card (see QdControl::paste).
void QdControlPaste(QdControl *control);

// The object's layer among every control of its card (1 the bottom), or of its stack's current
// card when its card is closed; 0 when it is on none.
uint32_t QdObjectGetLayer(const QdObject *object);
