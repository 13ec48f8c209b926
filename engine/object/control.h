// QdControl, the base of every object that sits on a card: the last mouse position it saw,
// its text margins, its compositor-layer bookkeeping, the mouse entering and leaving it, its
// keyboard focus, and the lookups cards and groups run over their children.
#pragma once

#include <stdint.h>

#include "engine/object/bitmap_effects.h"
#include "engine/object/control_layers.h"
#include "engine/object/object_base.h"

// The tools of the tool keyword table that the control classes tell apart.
enum : uint32_t {
  kQdToolNumberBrowse = 1,
  kQdToolNumberButton = 4,
  kQdToolNumberField = 8,
  kQdToolNumberGraphic = 9,
  kQdToolNumberHelp = 10,
  kQdToolNumberImage = 11,
  kQdToolNumberPointer = 16,
  kQdToolNumberScrollbar = 21,
  kQdToolNumberPlayer = 22,
};

// Runtime state bits that controls add to the object's.
enum : uint32_t {
  kQdControlStateCreating = 0x4,
  kQdControlStateMoving = 0x80,
  kQdControlStateResizing = 0xF00,
  kQdControlStateResizeLeft = 0x100,
  kQdControlStateResizeRight = 0x200,
  kQdControlStateResizeTop = 0x400,
  kQdControlStateResizeBottom = 0x800,
  // Creating, moving and the four resize edges: what ends with an editing drag.
  kQdControlStateEditDrag = 0xF84,
  kQdControlStateSkipLayerReset = 0x20000000,
  kQdControlStateGrabbed = 0x40000000,
};

// The control under the mouse, and the settings the controls share.
extern QdObjectHandle gMouseControl;
// The engine's start-up settings it resets are these same variables.
extern uint32_t gFocusBorderWidth;
extern uint32_t gSizeUnit;
extern uint32_t gLookAndFeel;
extern const int16_t kQdControlDefaultMargin;
// How far a duplicated control lands right of and below its source.
extern uint32_t gDuplicateOffset;
// The side of the square selection handles.
extern uint32_t gSelectionHandleSize;
// Where the mouse holds the edges a handle drag moves (see getHandleAt).
extern int16_t gGrabOffsetX, gGrabOffsetY;
// Height / width of the control when its handle drag began.
extern double gResizeAspectRatio;
// "centered": a handle drag moves the opposite edge as well, keeping the centre.
extern bool gCentered;
// The colour the selection handles are filled with ("selectionhandlecolor").
extern QdColor gSelectionHandleDrawColor;

// The "margins" value: one for all four sides, or the four in the order left, top, right,
// bottom.
struct QdControlMargins {
  uint32_t isQuad;
  int16_t left, top, right, bottom;
};

class QdDrawContext;

class QdControl : public QdObject {
 public:
  QdControl();
  QdControl(const QdControl &source);
  ~QdControl() override;

  QdControl *asControl() override { return this; }
  uint32_t open() override;
  uint32_t close() override;
  void takeKeyFocus() override;
  void releaseKeyFocus() override;
  // The base steps, and a grab ends.
  void hideCleanup() override;
  void releaseMouseFocus() override;
  bool keyDown(QdStringRef text, uint32_t key) override;
  bool mouseMove(int32_t x, int32_t y) override;
  bool doubleDown(uint16_t button) override;
  bool doubleUp(uint16_t button) override;
  int32_t getFocusBorderWidth() const override;
  void select() override;
  const QdPropertyTable *getPropertyTable() const override;

  // The text margins; groups and fields add their own layout to these.
  virtual void setLeftMargin(int16_t margin) { leftMargin = margin; }
  virtual void setRightMargin(int16_t margin) { rightMargin = margin; }
  virtual void setTopMargin(int16_t margin) { topMargin = margin; }
  virtual void setBottomMargin(int16_t margin) { bottomMargin = margin; }
  // All four from one value, or (quad) left, top, right, bottom.
  virtual void setMargins(const QdControlMargins &margins);
  void deselect() override;

  // Drops the per-card data of cards that no longer show the control; controls that keep no
  // per-card data have nothing to drop.
  virtual void pruneCardData() {}

  // A due pending message meets the control before its scripts: a class whose playback or
  // timers the message reports takes note of it, and may give the scripts other parameter
  // values (replacing x_parameters). True when the message was the control's own and goes no
  // further.
  virtual bool takeTimerMessage(QdNameRef message, QdAutoRef<QdProperListRef> &x_parameters) {
    return false;
  }

  // A field or group that scrolls with scroll bar controls reads their positions after the
  // user moved one, and forgets one that is being destroyed; other controls own none.
  virtual void readScrollbars() {}
  virtual void forgetScrollbar(QdControl *scrollbar) {}

  // Lookups over a card's or group's children; groups recurse.
  virtual bool setFocusTarget(QdObject *object) { return object == this; }
  virtual QdControl *findByNumber(QdChunkType type, int16_t *io_count);
  virtual QdControl *findByName(QdChunkType type, QdStringRef searched);
  virtual QdControl *findById(QdChunkType type, uint32_t controlId, bool alternate);
  virtual bool countUpTo(QdChunkType type, QdObject *stop, int16_t *io_count);
  // Never true for an area wholly outside the control's own rectangle: the move routing
  // counts on that to pass over a control the pointer is not near.
  virtual bool isInRectangle(const QdRectangle &area);
  virtual QdControl *findControlAtPoint(int32_t x, int32_t y);
  virtual bool scrollHorizontally(int32_t delta, bool redraw) { return true; }
  virtual bool scrollVertically(int32_t delta, bool redraw) { return true; }

  // A button drawn with the default look or without it (its card's standing default button
  // shows the look while no other button acts as the default); other controls have no look.
  virtual void setDefaultHighlight(bool on) {}
  // Buttons keep their hilite per card (card id 0: the current card); other controls have none.
  virtual bool getCardHilite(uint32_t cardId) { return false; }
  virtual void setCardHilite(uint32_t cardId, bool hilite) {}
  // Fields and buttons keep their text or hilite in per-card records keyed by card id. A copy
  // read from an object blob brings the record it was written with; this binds that record to
  // the card, keeping the top bit of its id word. Other controls keep no such record.
  virtual void rekeyCardData(uint32_t cardId) {}
  // Groups follow their children's rectangles; a plain control has no children to follow.
  // True when the rectangle changed and the change was announced as a move.
  virtual bool computeBounds(bool doScroll) { return false; }
  // What a group does when a child's rectangle changed: lays itself out unless its updates
  // are locked.
  virtual bool updateForChild(bool doScroll) { return false; }
  // The owning group, unless its updates are locked, lays itself out again after a child's
  // rectangle changed; true when its rectangle changed.
  bool updateParentGroupBounds();
  void setRectangle(const QdRectangle &rectangle) override;

  // Editing in the pointer tool (control_editing.cpp).
  // A copy of the control: with place, given a new id and put where the placement mode says
  // (0 where it is, 3 the default place, 11 offset as a duplicate). Each control class makes
  // its own copy; null from a class that has none, which callers take as a failed copy.
  virtual QdControl *clone(bool place, uint32_t placement, bool offset) { return nullptr; }
  // Gives a new or duplicated control its place, id and owner, and announces it.
  void placeNew(uint32_t placement, bool invisible);
  // "new" with the type name ("newGroup"), and for a group "newBackground" after it.
  void sendNewMessage();
  // The delete messages, then the control leaves its owner and drops its references; the
  // object is not freed: the caller disposes of it.
  bool deleteObject(bool check) override;
  // Reverses a move, resize or deletion, turning the record into the one that redoes it.
  void undo(QdUndoRecord *record) override;
  // Gives the control a proxy again and its children their parent handles back, after a
  // deletion dropped its references.
  void reattachChildren();
  bool isMovable() const { return !getFlag(kQdObjectFlagLockLocation); }
  // A pasted control goes onto the current card of the default stack when that stack is
  // editable, and is selected alone under the pointer tool.
  void paste() override;

  // The selection handles and editing drags (control_resize.cpp, control_edit_drags.cpp).
  // The eight handle squares of a rectangle: the corners, the edge centres, left to right
  // and top to bottom.
  static void computeHandleRects(const QdRectangle &area, QdRectangle r_handles[8]);
  // The resize edge bits of the handle under the point (the topmost, each square grown by
  // a pixel), storing where the mouse holds those edges; 0 with none or a locked location.
  uint16_t getHandleAt(int32_t x, int32_t y);
  // A press of an editing tool: selects the control and starts a move of the selection or a
  // resize by the handle under the mouse, unless a "mouseDown" handler took the press.
  void startEditDrag(bool allowDrag);
  // One step of a handle drag to the mouse at (x, y).
  void resizeDrag(int32_t x, int32_t y);
  // Ends a move, resize or creation drag with its message, then (with sendMessage)
  // "mouseUp" or, released outside, "mouseRelease".
  void finishEditDrag(bool sendMessage, bool releasedOutside);
  // A new control pressed out by a creation tool at (x, y): an 8 x 8 square there, resized
  // from its bottom-right corner while the button is held.
  void startCreateDrag(int32_t x, int32_t y);
  // The "grab" command: a pressed control follows the mouse, held where it was pressed.
  void startGrab();
  // Mirrors the content when a handle drag crosses the opposite edge; a plain control has
  // no content to mirror.
  virtual void flipHorizontally() {}
  virtual void flipVertically() {}

  // True when a move to (x, y) concerns the control under no tool: it is shown and enabled,
  // neither pressed, grabbed, dragged nor showing a popped-up menu, and the point (taken as a
  // 16-bit pixel) lies outside its rectangle. Such a move only records the point, so no tool is
  // looked up for it. Every override of mouseMove answers such a move so, which lets the walks
  // over many controls skip the call.
  bool isQuietMiss(int32_t x, int32_t y) const {
    constexpr uint32_t kBusy = kQdObjectStatePoppedUpMenu | kQdObjectStatePressed |
                               kQdControlStateGrabbed | kQdControlStateMoving |
                               kQdControlStateResizing;
    if ((state & kBusy) != 0 ||
        (flags & (kQdObjectFlagVisible | kQdObjectFlagDisabled)) != kQdObjectFlagVisible)
      return false;
    // One unsigned compare per axis: a pixel left of or above the rectangle wraps round to a
    // large offset, and an empty rectangle holds no offset at all.
    return uint32_t(int32_t(int16_t(x)) - rect.x) >= rect.width ||
           uint32_t(int32_t(int16_t(y)) - rect.y) >= rect.height;
  }
  // Whether the area and the control's rectangle share a pixel; an empty one shares none.
  bool overlaps(const QdRectangle &area) const {
    if (area.width == 0 || area.height == 0 || rect.width == 0 || rect.height == 0) return false;
    return area.x < rect.x + rect.width && rect.x < area.x + area.width &&
           area.y < rect.y + rect.height && rect.y < area.y + area.height;
  }
  // Records a move the control passes over.
  void recordMove(int32_t x, int32_t y) {
    lastMouseX = int16_t(x);
    lastMouseY = int16_t(y);
  }

  // The control's layer in its stack's tile cache (control_layers.cpp). The entry points
  // turn a change into the tiles it makes stale and a dirty rectangle of the window; they do
  // nothing for a control that is not open, except that layerSetRect still sets the rectangle.
  // The effective mode, recomputed (and with commit stored) while layerDirty is set.
  QdLayerMode computeEffectiveLayerMode(bool commit);
  void resetLayer();
  // The requested mode, a signed 3-bit number in layerBits.
  int32_t getRequestedLayerMode() const;
  // Marks the layer for recomputation and redraws when the mode changes.
  void setRequestedLayerMode(int32_t mode);
  bool isSprite() const { return (layerFlags & kQdLayerFlagSprite) != 0; }
  // Open, and visible with its owners or on a stack that shows invisible objects.
  bool isShown();
  // The rectangle the control paints: grown by its focus border and its bitmap effects.
  QdRectangle getVisibleRectangle();
  // Where a scrolling layer draws its content; other controls draw their visible rectangle.
  virtual QdRectangle getLayerContentRect() { return getVisibleRectangle(); }
  // Whether the control paints every pixel of its rectangle, and whether it paints nothing
  // outside it and has no decoration; each control class answers for its own look.
  virtual bool computeLayerOpaque();
  virtual bool computeLayerUnadorned();
  // Draws the control's part inside the dirty rectangle; with sprite, the content of its own
  // dynamic layer, without its ink and opacity (the compositor applies them). The control
  // classes draw themselves; a control with no look draws nothing.
  virtual bool draw(QdDrawContext *context, const QdRectangle &dirty, bool isolated, bool sprite) {
    return true;
  }
  void layerRedrawAll();
  void layerRedrawRect(const QdRectangle &rect);
  void layerOutsetChanged(int16_t oldOutset);
  // Sets the rectangle and redraws what it changes. While the stack holds a move of the
  // control (see deferSceneryMove), a further move only sets the rectangle: the update redraws
  // from wherever the control stands by then.
  void layerSetRect(const QdRectangle &rectangle, bool force) {
    if (layerMovePending && openCount != 0 && (layerDirty & 1) == 0 &&
        (state & kQdObjectStateSelected) == 0) {
      // Outside a group and with no native layer, setting the rectangle stores it and no more.
      QdObject *owner = getOwner();
      if (layerMoveStoresRect && getNativeLayer() == nullptr && owner != nullptr &&
          owner->getChunkType() != kQdChunkTypeGroup) {
        // Field by field: a caller that has just built the rectangle in halves would stall
        // a whole-rectangle read until its stores reach the cache.
        const volatile QdRectangle &halves = rectangle;
        rect.x = halves.x, rect.y = halves.y;
        rect.width = halves.width, rect.height = halves.height;
      } else {
        setRectangleAndLayer(rectangle);
      }
    } else {
      layerSetRectNow(rectangle, force);
    }
  }
  void layerSetRectNow(const QdRectangle &rectangle, bool force);
  void layerRectChangedFrom(const QdRectangle &oldRectangle, bool force);
  void layerVisibleAreaChanged(const QdRectangle &oldVisible);
  void layerVisibilityChanged(const QdRectangle &oldVisible);
  void layerScrolled();
  void layerScrollBy(int32_t dx, int32_t dy);
  // The common steps: a rectangle change, the layer that owns a change, and a scrolling
  // layer's content.
  void layerRectChanged(const QdRectangle &oldVisible, bool force, bool markDirty);
  // Hands a shown static control's move to its stack, to be redrawn at the next update; false
  // when the move must be redrawn now.
  bool deferSceneryMove(const QdRectangle &oldVisible);
  void layerUpdateRect(const QdRectangle &rect, bool markDirty);
  void layerRedrawScrolling(const QdRectangle &rect, bool markDirty);

  // The mouse comes over the control (cards and groups call it when their hit test changes);
  // the control in gMouseControl, if any, is left first.
  void mouseEnter();
  // The mouse leaves gMouseControl, which is cleared.
  static void mouseLeave();

  int16_t lastMouseX = 0;
  int16_t lastMouseY = 0;
  int16_t leftMargin;
  int16_t rightMargin;
  int16_t topMargin;
  int16_t bottomMargin;
  // Owned; null while no effect is on.
  QdBitmapEffects *bitmapEffects = nullptr;
  uint32_t layerId = 0;
  QdRectangle layerClipRect = {0, 0, 0, 0};
  uint8_t layerDirty = 1;
  uint32_t layerBits = 0;
  uint8_t layerFlags = 0;
  // The stack holds a move of this control for its next update (see deferSceneryMove).
  bool layerMovePending = false;
  // Set with layerMovePending: the control's own setRectangle only stores the rectangle (it is
  // no group, whose children follow it).
  bool layerMoveStoresRect = false;
  // Where the mouse holds a grabbed control, from its top-left.
  int16_t grabOffsetX = 0;
  int16_t grabOffsetY = 0;

 protected:
  uint32_t getEffectiveTool();
  bool isIgnoringMouse();
  // The same under a tool the caller has already looked up for this control.
  bool isIgnoringMouse(uint32_t tool);
  // The control's own move handling under that tool: grab and drag follow the pointer, the
  // hit test, and the move message to the mouse control. True when the control takes the move.
  bool trackMove(int32_t x, int32_t y, uint32_t tool);
  // One step of a move or resize drag of the editing tools; true, the control takes the move.
  bool trackEditDrag(int32_t x, int32_t y);
  bool matchesType(QdChunkType type) const;
};

// Moves gMouseControl to the control a card's or group's hit test found (null: none), sending
// mouseLeave to the one the mouse left and mouseEnter to the one it came over.
void QdControlTrackMouse(QdControl *hit);
