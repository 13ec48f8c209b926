// Groups: controls that own other controls, their children, in a layer-ordered ring (bottom at
// the head). A top-level group with background behaviour can appear on many cards, and is then
// shared. A group lays itself out around its children (group_layout.cpp), finds its
// descendants (group_lookup.cpp), tracks the mouse and focus among them with radio behaviour
// (group_mouse.cpp) and answers its properties (group_properties.cpp).
#pragma once

#include <cstdint>

#include "engine/object/object.h"
#include "engine/stack/embedded_scrollbars.h"
#include "engine/stream/stream.h"
#include "platform/linux-ui/linux_ui.h"

// Persistent flag bits of groups.
enum : uint32_t {
  kQdGroupFlagRadioBehavior = 0x4000,
  kQdGroupFlagTabGroupBehavior = 0x8000,
  kQdGroupFlagCantDelete = 0x10000,
  kQdGroupFlagDontSearch = 0x20000,
  kQdGroupFlagShowName = 0x40000,
  kQdGroupFlagMargins = 0x80000,
  kQdGroupFlagLabel = 0x200000,
  kQdGroupFlagHScrollbar = 0x400000,
  kQdGroupFlagVScrollbar = 0x800000,
  kQdGroupFlagNotBackground = 0x1000000,
  kQdGroupFlagBoundingRect = 0x2000000,
  kQdGroupFlagSelectGroup = 0x4000000,
  kQdGroupFlagUnboundedHScroll = 0x10000000,
  kQdGroupFlagUnboundedVScroll = 0x20000000,
  kQdGroupFlagShared = 0x40000000,
};

// Bits of groupFlags.
enum : uint8_t {
  kQdGroupLockUpdates = 0x1,
  kQdGroupClipsToRect = 0x2,
};

// Run-time state bit of a group while it announces a change of its rectangle made with
// scrolling asked for; never stored.
constexpr uint32_t kQdGroupStateRecomputing = 0x80;
// Run-time state bit of a group while it sends "resizeControl", so the handler's own changes
// of its rectangle send no second one.
constexpr uint32_t kQdGroupStateResizing = 0x10000;
// Run-time state bits of a group while the pointer drags its horizontal or vertical scroll bar.
constexpr uint32_t kQdGroupStateTrackingHorizontal = 0x4000;
constexpr uint32_t kQdGroupStateTrackingVertical = 0x8000;

constexpr int16_t kQdGroupDefaultMargin = 4;
constexpr uint16_t kQdGroupDefaultScrollbarWidth = 20;
// Groups read from a file nest at most this deep; deeper input fails the load.
constexpr uint32_t kQdGroupMaxNesting = 128;

// A button's style is held in bits 0-2 of its flags; radio behaviour looks for the radio style.
constexpr uint32_t kQdButtonStyleMask = 0x7;
constexpr uint32_t kQdButtonStyleRadio = 4;

struct QdStackFileReader;

class QdGroup : public QdControl {
 public:
  QdGroup();
  ~QdGroup() override;
  // A copy with copies of the children in order; with keepIds each copied child, at any
  // depth, keeps its source's id. The copy itself has no id and is not placed.
  QdGroup(const QdGroup &source, bool keepIds);

  QdChunkType getChunkType() const override { return kQdChunkTypeGroup; }
  const char *getTypeName() const override { return "group"; }
  const QdPropertyTable *getPropertyTable() const override;
  // Copies and deletion (group_copy.cpp).
  QdControl *clone(bool place, uint32_t placement, bool offset) override;
  // A copy; when placed it gets a new id and its place, and "newBackground" goes to the
  // current card of the group's stack.
  QdGroup *duplicate(bool place, uint32_t placement, bool keepIds, bool offset);
  // Makes the group the owner of a ring of controls (the group command) and places it on the
  // owner, at layerNumber when the owner is a card.
  void adoptChildren(QdObject *ring, QdObject *owner);
  bool visitChildren(uint32_t options, uint32_t part, QdObjectVisitor *visitor) override;
  // A move takes the children along; a resize by the top or left edge alone keeps them where
  // they are on screen by scrolling a group with scrollbars (group_rectangle.cpp).
  void setRectangle(const QdRectangle &rectangle) override;
  // The children open and close with the group; the first open lays the group out.
  uint32_t open() override;
  // The children's fonts follow the group's; true also when the group shows a label.
  bool recomputeFonts(QdFont *ownerFont, bool force) override;
  void fontsChanged() override;
  uint32_t close() override;
  // Children placed directly below `above` (the top for null), taken out and moved; the
  // group lays itself out again after each.
  void addControl(QdObject *child, QdObject *above) override;
  void removeControl(QdObject *child) override;
  void relayerControl(QdObject *child, QdObject *above) override;
  void removeReferences() override;
  // The group and every child must be deletable; checkCantDelete also refuses a group whose
  // cantDelete is set.
  bool isDeletable() override { return isDeletableChecking(true); }
  bool isDeletableChecking(bool checkCantDelete);
  bool deleteObject(bool check) override;

  // Adds a child at the top without laying the group out (the stack file reader).
  void appendChild(QdObject *child);
  QdObject *findChildById(uint32_t childId) const;
  bool isBackground() const { return !getFlag(kQdGroupFlagNotBackground); }
  // Gives the group background behaviour or takes it away; the cards that show it learn of a
  // new background.
  void setBackground(bool on);
  bool isShared() const { return getFlag(kQdGroupFlagShared); }
  // Whether backgroundBehavior or sharedBehavior may be switched on: not inside a group, and
  // not while the stack edits a group in place.
  bool isRestricted() const;

  // The group's look as a layer (group_layers.cpp): opaque and unadorned by its flags and
  // colours; a scrolling layer draws its children's bounds, with its own rectangle when opaque.
  bool computeLayerOpaque() override;
  bool computeLayerUnadorned() override;
  QdRectangle getLayerContentRect() override;

  // Layout (group_layout.cpp).
  bool computeBounds(bool doScroll) override;
  bool updateForChild(bool doScroll) override;
  // False when no visible child counted, so the bounds are the group's corner alone.
  bool computeChildBounds();
  QdRectangle getViewRectangle() const;
  void normalizeScrollOrigin();
  // Scrolls the contents, clamped to them unless the axis is unbounded and has no scrollbar;
  // the children move by the opposite of the change.
  bool scrollHorizontally(int32_t delta, bool redraw) override;
  bool scrollVertically(int32_t delta, bool redraw) override;
  // Where the group's own scrollbars go: along the bottom and right of its rectangle inside the
  // border, below half the label's line; with both, the corner square of scrollbarWidth - 1 is
  // left free.
  void computeScrollbarRects(QdRectangle *r_horizontal, QdRectangle *r_vertical) const;
  void setChildren(QdObject *ring);
  void appendControl(QdControl *control);
  void removeChild(QdControl *control, bool forgetFocus);
  QdControl *getFirstChild();
  void assignChildIds();
  bool sendOpenControl(bool preOpen);
  bool sendCloseControl();
  bool resolveParentScript() override;
  void setLeftMargin(int16_t margin) override;
  void setRightMargin(int16_t margin) override;
  void setTopMargin(int16_t margin) override;
  void setBottomMargin(int16_t margin) override;
  void setMargins(const QdControlMargins &margins) override;
  void updateMargins();
  void setShowBorder(bool on);
  void setBorderWidth(uint8_t width);
  // Sets the disabled flag of the group, its children (nested groups pass it on) and its
  // scrollbars; false when nothing changed.
  bool setDisabled(bool disabled);

  // Child look-ups among the descendants, in pre-order (group_lookup.cpp). Type 49 matches
  // every control.
  QdControl *findChildByOrdinal(uint32_t ordinal, QdChunkType type);
  QdControl *findChildById(uint32_t childId, QdChunkType type);
  QdControl *findChildByName(QdStringRef childName, QdChunkType type);
  QdControl *findByNumber(QdChunkType type, int16_t *io_count) override;
  QdControl *findByName(QdChunkType type, QdStringRef searched) override;
  QdControl *findById(QdChunkType type, uint32_t controlId, bool alternate) override;
  bool countUpTo(QdChunkType type, QdObject *stop, int16_t *io_count) override;
  // A group with children is in a rectangle when one of its children is; an empty one is in
  // every tool but browse.
  bool isInRectangle(const QdRectangle &area) override;
  // The topmost child under the point, else the group itself when it is opaque.
  QdControl *findControlAtPoint(int32_t x, int32_t y) override;

  // Mouse, focus and radio behaviour (group_mouse.cpp). A group takes a mouse move when one of
  // its children does, and losing the mouse it lets its mouse child go. Presses go to the mouse
  // child, except that under the pointer tool the group is dragged as a whole unless grouped
  // controls are selected one by one.
  bool mouseMove(int32_t x, int32_t y) override;
  void releaseMouseFocus() override;
  bool mouseDown(uint16_t button) override;
  bool mouseUp(uint16_t button, bool release) override;
  bool doubleDown(uint16_t button) override;
  bool doubleUp(uint16_t button) override;
  void startDrag() override;
  // Whether the pointer tool edits the group itself rather than the child under the mouse.
  bool editsAsWhole() const;
  // Keyboard focus among the children (group_focus.cpp).
  void takeKeyFocus() override;
  void releaseKeyFocus() override;
  bool focusNext(bool fromStart) override;
  bool focusPrevious(bool fromStart) override;
  // The group itself, or a child that is or holds the target, where the focus then goes.
  bool setFocusTarget(QdObject *target) override;
  bool keyDown(QdStringRef text, uint32_t key) override;
  bool keyUp(QdStringRef text, uint32_t key) override;
  // Drawing (group_drawing.cpp): the background, the children clipped to the view, and the
  // frame with the label.
  bool draw(QdDrawContext *context, const QdRectangle &dirty, bool isolated, bool sprite) override;
  void drawFrame(QdDrawContext *context, const QdRectangle &dirty);
  // Under a native theme, with a shown border of width 2 in three-D: the group as a themed box
  // with its label's gap (a text width below 0 for none); false when the theme does not draw it.
  bool drawThemedBox(QdDrawContext *context, bool framePass);
  bool drawThemedFrame(QdDrawContext *context, int32_t ascent, int32_t descent, int32_t textWidth,
                       bool framePass);
  // The group's own scroll bars (group_scrollbars.cpp): scroll bar controls of the library
  // above, owned by the group but not among its children, made and removed with the
  // hScrollbar and vScrollbar flags.
  bool hasScrollbar(bool vertical) const;
  QdControl *getScrollbar(bool vertical) const { return vertical ? vScrollbar : hScrollbar; }
  QdRectangle getScrollbarRect(bool vertical) const;
  // Makes or removes the bar the flag asks for, as the hScrollbar and vScrollbar properties
  // do; false when nothing changed.
  bool setScrollbar(bool vertical, bool on);
  void setScrollbarWidth(uint16_t width);
  // Makes the bars the flags ask for and the group lacks (a file that did not hold them).
  void makeMissingScrollbars();
  // Places the bars inside the group, then configures them.
  void layoutScrollbars();
  // Gives the bars the scroll offsets, the view and the contents; with thumbsOnly only the
  // thumbs move.
  void resetScrollbars(bool thumbsOnly);
  // A bar's thumb moved: the group scrolls to it.
  void readScrollbars() override;
  void forgetScrollbar(QdControl *scrollbar) override;
  void drawScrollbars(QdDrawContext *context, const QdRectangle &dirty);
  // With both bars, the square between them in the theme's scroll-bar face colour.
  void fillScrollbarCorner(QdDrawContext *context, const QdRectangle &clip);
  bool isOverScrollbar(int32_t x, int32_t y) const;
  bool isTrackingScrollbar() const {
    return (state & (kQdGroupStateTrackingHorizontal | kQdGroupStateTrackingVertical)) != 0;
  }
  // A press (or the second press of a double click) at the last mouse position on a bar,
  // which then takes the moves until the release: true when it hit one.
  bool scrollbarMouseDown(uint16_t button, bool twice);
  // A move while a bar is tracked, or over a bar: true when the bar takes it.
  bool scrollbarMouseMove(int32_t x, int32_t y);
  // Ends a bar's tracking with the release: true when one was tracked.
  bool scrollbarMouseUp(uint16_t button, bool twice);
  bool trackMouseChild(int32_t x, int32_t y, bool selectedOnly);
  // No child is pressed or under the mouse and no scroll bar is tracked: the group then lets a
  // quiet miss pass as any control does.
  bool holdsNoMouse() const {
    return mousePressed == 0 && mouseChild.get() == nullptr && !isTrackingScrollbar();
  }
  QdControl *getMouseChild() const;
  QdControl *getKeyFocusChild() const { return keyFocusChild; }
  void clearMouseFocus();
  void forgetChild(QdControl *child);
  void hiliteRadioButton(uint32_t cardId, QdControl *button);
  QdControl *findHilitedButton(uint32_t cardId);

  QdIoStatus save(QdFileHandle *stream, uint32_t part, bool force, uint32_t version);
  QdIoStatus load(QdFileHandle *stream, QdStackFileReader &reader);

  QdObject *children = nullptr;  // ring, owned
  QdControl *keyFocusChild = nullptr;
  QdControl *lastFocusedChild = nullptr;
  QdControl *pendingFocusChild = nullptr;
  QdObjectHandle mouseChild;
  int32_t hScroll = 0;
  int32_t vScroll = 0;
  uint16_t scrollbarWidth = kQdGroupDefaultScrollbarWidth;
  QdAutoRef<QdStringRef> label;
  // What the contents need: the visible children's union grown by the margins and border, or
  // the rectangle fixed through boundingRect.
  QdRectangle contentBounds = {0, 0, 0, 0};
  uint16_t layerNumber = 0xFFFF;
  uint8_t mousePressed = 0;
  uint8_t groupFlags = 0;
  // The bars, owned; each reports its thumb's moves to the group.
  QdControl *hScrollbar = nullptr;
  QdControl *vScrollbar = nullptr;

 private:
  // Moves every descendant, nested groups' contents included, as one tree: no child lays its
  // group out again. Each moved object is marked as having changed its location.
  void moveChildren(int32_t dx, int32_t dy);
  void adoptScrollbar(QdControl *bar);
  QdControl *makeScrollbar(bool vertical);
  // Set while the group places its bars, whose new rectangles are then no news to it.
  bool placingScrollbars = false;
  QdIoStatus loadRecord(QdFileHandle *stream, QdStackFileReader &reader);
  bool finishScroll(int32_t offset, bool redraw);
  // A press (or the second press of a double click) passed to the mouse child; the group is
  // pressed while the child takes it.
  bool pressChild(uint16_t button, bool twice);
  // Moves the focus to the next (or previous) child that takes it, without wrapping.
  bool moveFocus(bool forward, bool fromStart);
};

// The object as a group, or null when it is none (or null).
inline QdGroup *QdGroupFromObject(QdObject *object) {
  return object != nullptr && object->getChunkType() == kQdChunkTypeGroup
             ? static_cast<QdGroup *>(object)
             : nullptr;
}

// A move to (x, y) that passes the control (of chunk type `type`) by: its mouseMove would only
// record the point and report false, so the point is recorded here and true returned; false,
// with nothing done, for a move the control must be told of. The walks over a card's or a
// group's controls skip the call, and the handles that guard it, for every control the pointer
// passes by.
inline bool QdControlPassesBy(QdControl *control, QdChunkType type, int32_t x, int32_t y) {
  if (!control->isQuietMiss(x, y) ||
      (type == kQdChunkTypeGroup && !static_cast<QdGroup *>(control)->holdsNoMouse()))
    return false;
  control->recordMove(x, y);
  return true;
}

// The groups that ungrouping emptied, newest first, reused by the next group command.
extern QdObject *gUngroupedGroups;
// The template new groups are copied from; made at start-up, null before, when a new group
// starts from the class defaults, which are the template's own.
extern QdGroup *gTemplateGroup;

// Whether the object is a button of the radio-button style.
bool QdObjectIsRadioButton(const QdObject *object);

// Deletes every object of a ring of owned objects.
void QdDeleteObjectRing(QdObject **head);
