// Cards: a card shows controls that its stack owns, naming them in its object list by id, from
// the bottom layer (the list's head) to the top; the entries find their controls lazily.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/object/object.h"
#include "engine/stream/stream.h"

// The "relayerGroupedControls" setting: while on, setting the layer of a control may move it into
// or out of a group.
extern bool gRelayerGroupedControls;

class QdCard;
class QdControl;
class QdStack;
struct QdStackFileReader;

// One entry of a card's object list.
class QdCardObjectEntry : public QdListNode {
 public:
  uint32_t controlId = 0;
  QdObjectHandle control;  // cached; found by id when empty
  QdCard *card = nullptr;
};

// Run-time state bits of cards: the mouse is inside the card (or pressed on it), and a marquee
// of the pointer tool is being dragged.
enum : uint32_t {
  kQdCardStateMouseInside = 0x8000,
  kQdCardStateMarquee = 0xF00,
};

// Persistent flag bits of cards.
enum : uint32_t {
  kQdCardFlagCantDelete = 0x4000,
  kQdCardFlagMarked = 0x8000,
  kQdCardFlagDontSearch = 0x10000,
};

class QdCard : public QdObject {
 public:
  // A new card has no border: flags 0x940.
  QdCard() { flags &= ~kQdObjectFlagShowBorder; }
  ~QdCard() override;
  // A copy naming the same controls by id, with no cached handles (card_copy.cpp).
  QdCard(const QdCard &source);

  QdChunkType getChunkType() const override { return kQdChunkTypeCard; }
  // A card covers its rectangle exactly.
  void getShape(QdObjectShape &r_shape) override {
    r_shape.kind = 1;
    r_shape.bounds = r_shape.covered = rect;
  }
  const char *getTypeName() const override { return "card"; }
  const QdPropertyTable *getPropertyTable() const override;
  const QdObjectPropertyList *getPropertiesList() const override;
  // A walk for one card (part, a card id; 0 for any) visits nothing of another card.
  bool visit(uint32_t options, uint32_t part, QdObjectVisitor *visitor) override;

  QdStack *getStackObject() const;
  // Opening makes the card the owner of the controls it shows and opens them; closing closes
  // them and drops the cached handles, so a closed card holds ids only.
  uint32_t open() override;
  uint32_t close() override;
  bool visitChildren(uint32_t options, uint32_t part, QdObjectVisitor *visitor) override;
  // The effective fonts of the controls it shows follow the card's.
  bool recomputeFonts(QdFont *ownerFont, bool force) override;
  void fontsChanged() override;
  void setSize(uint16_t width, uint16_t height);
  // The first entry with the old id takes the new one.
  void replaceEntryId(uint32_t oldId, uint32_t newId);

  // Copies and deletion (card_copy.cpp). A clone belongs to the target stack (null: the
  // default stack). With controls it shows copies of the card's controls; shared groups are
  // copied only into another stack. With new ids it takes its id and its controls' from that
  // stack, and joins it after its current card. Without controls but with new ids it is a new
  // card showing the current card's backgrounds.
  QdCard *clone(bool newIds, bool copyControls, QdStack *target);
  // A card read from a blob joins the default stack after its current card, with new ids for
  // itself and every control it brought; nothing happens when that stack cannot be modified.
  void paste() override;
  // Takes the card out of its stack; its shared groups stay in the stack and its other
  // controls are scheduled for deletion. The card itself is left to the caller.
  bool deleteObject(bool check) override;
  bool isDeletable() override { return isDeletableChecking(true); }
  bool isDeletableChecking(bool checkCantDelete);
  // Appends an entry for the control id at the top layer; a known control is cached in it.
  QdCardObjectEntry *appendEntry(uint32_t controlId, QdObject *control = nullptr);
  // Takes the entry out of the list and frees it.
  void deleteEntry(QdCardObjectEntry *entry);
  QdCardObjectEntry *findEntry(uint32_t controlId) const;
  bool containsControl(uint32_t controlId) const { return findEntry(controlId) != nullptr; }
  // The entry's control, looked up among the stack's controls by id and cached.
  QdObject *resolveEntry(QdCardObjectEntry *entry) const;
  uint32_t countEntries() const;
  void setMark(bool on) { setFlag(on, kQdCardFlagMarked); }
  bool isMarked() const { return getFlag(kQdCardFlagMarked); }
  // Whether the card counts under a card filter: marked cards only, and showing a background
  // (0: any).
  bool matchesFilter(uint32_t backgroundId, bool markedOnly) const;
  // The card's first background (a group with background behaviour), else null.
  QdObject *getFirstBackground();
  // The card's backgrounds, from the bottom layer up, leaving out `except` (may be null).
  // Answered from the entries that named backgrounds when the list was last walked: entries
  // that come and go keep that set, and the list is walked again only after something that
  // can turn a group shown by a card into a background (see forgetAllBackgrounds).
  void collectBackgrounds(const QdObject *except, QdObjectHandleList *r_backgrounds);
  // False when the card shows no background; cheaper than collecting them.
  bool hasBackgrounds();
  // Every card walks its list again before it next answers its backgrounds: a group became a
  // background, or a background joined a stack.
  static void forgetAllBackgrounds();

  // Layers (card_layers.cpp). A control's layer is its 1-based place in a walk of the list
  // from the bottom in which a group counts itself and then its children.
  // Drops the cached handles and resolves every entry again; entries whose control is gone
  // are dropped.
  void cleanObjectList();
  QdCardObjectEntry *findEntryForControl(const QdObject *control) const;
  // The control with that layer number, or null.
  QdObject *getControlByLayer(uint32_t layer);
  // The control's layer number; 0 when the card does not show it.
  uint32_t getLayerOfControl(const QdObject *control);
  // The control's 1-based place among the card's controls of the type, groups counted inside;
  // with null (or a control the card does not show) their number.
  uint32_t numberOfControl(QdChunkType type, QdObject *control) const;
  // The topmost control under the point, else the card itself.
  QdObject *findControlAtPoint(int32_t x, int32_t y);
  // Shows the control at the top; it opens when the card is open.
  void appendControl(QdObject *control);
  // Takes the control's entry out; when the card is open the control closes and its stack
  // becomes its owner. False when the card has no entry for it.
  bool removeControlEntry(QdObject *control);
  // The control joins the stack and shows directly below `above` (at the top when above is
  // null or not on the card).
  void addControl(QdObject *control, QdObject *above) override;
  // The control leaves the card and the stack.
  void removeControl(QdObject *control) override;
  // Moves the control's entry directly below `above` (the top for null).
  void relayerControl(QdObject *control, QdObject *above) override;
  // Moves one of the card's own controls to the layer: 1 the bottom, beyond the last the top.
  // False when the card is closed or the control lies in a group or on another card.
  bool setControlLayer(QdObject *control, uint32_t layer);

  // The card's layers in its stack's tile cache (card_redraw.cpp). A control was put into or
  // taken out of the flattened layer order between the controls below and above it (either
  // may be null): its area is dirtied and the cached tiles it changes are dropped.
  void layerControlAdded(QdControl *control, QdControl *below, QdControl *above);
  void layerControlRemoved(QdControl *control, QdControl *below, QdControl *above);
  // The controls just below and above one in the flattened order, where a group comes just
  // below its first child; null past either end.
  static QdControl *getLayerBelow(QdControl *control);
  static QdControl *getLayerAbove(QdControl *control);
  // Sets the card rectangle to (0, 0, width, height) and dirties what became visible.
  void setSizeAndRedraw(uint16_t width, uint16_t height);
  // Forgets the layer of the control and, in a group, of every child at any depth.
  static void resetControlLayers(QdControl *control);

  // Open and close messages to the card's groups; false as soon as one fails. Backgrounds that
  // the other card (may be null) also shows are left out: they stay open across the change.
  bool sendOpenBackgrounds(bool pre, const QdCard *otherCard);
  bool sendCloseBackgrounds(const QdCard *otherCard);
  bool sendOpenControls(bool pre);
  bool sendCloseControls();

  // Events (card_events.cpp, card_focus.cpp, card_marquee.cpp): the card hands keys to the
  // control with the focus and the pointer to the control under it, and sends the card-level
  // messages when no control takes an event.
  void takeKeyFocus() override;
  void releaseKeyFocus() override;
  bool focusNext(bool fromStart) override;
  bool focusPrevious(bool fromStart) override;
  bool keyDown(QdStringRef text, uint32_t key) override;
  bool keyUp(QdStringRef text, uint32_t key) override;
  bool mouseMove(int32_t x, int32_t y) override;
  bool takeMouseFocus(QdObject *control) override;
  void releaseMouseFocus() override;
  void startDrag() override;
  bool mouseDown(uint16_t button) override;
  bool mouseUp(uint16_t button, bool release) override;
  bool doubleDown(uint16_t button) override;
  bool doubleUp(uint16_t button) override;
  // An open card hears nothing when neither its script nor a background group does; a closed
  // card tidies its object list as a message passes.
  bool hearsNoMessage(QdNameRef name) override;
  // The card's script, then its background groups (top down, past origin), then its stack.
  QdExecStatus handleMessage(QdHandlerType kind, QdNameRef message, QdParameter *parameters,
                             QdObject *passing) override;
  QdExecStatus passMessageOn(QdHandlerType kind, QdNameRef message, QdParameter *parameters,
                             QdObject *passing, QdExecStatus status) override;
  // A closed card tidies its object list before its handlers run.
  bool ownHandlersComeFirst() override { return getOpenCount() != 0; }
  // Finds the control under the pointer, from the top down: with handlesOnly only a group's
  // own handle pass and the selection handles of selected controls count.
  bool trackMouse(int32_t x, int32_t y, bool handlesOnly);
  // Moves the keyboard focus to the control (or a group that holds it).
  void focusControl(QdObject *target);
  // The default buttons: the one acting as the default now (a button with the default flag
  // as it opens, or a focused push button) and the card's own, kept from when the card opened.
  // Return and Enter activate the first, else the second.
  void setDefaultButton(QdObject *button) { defaultButton = QdObjectHandle(button); }
  QdObject *getDefaultButton() const;
  void forgetButton(const QdObject *button);
  // The card's own default button, when it is not the focused control, shows the default look
  // exactly while no other button acts as the default.
  void showStandingDefault();
  // Adds the control to the selection or takes it out as the marquee grows past it.
  void updateMarqueeSelection(QdControl *control, const QdRectangle &oldRect,
                              const QdRectangle &newRect);
  // The "idle" tick under the browse tool: "mouseStillDown" while a button is held over no
  // control, and the card's own "idle"; whether another tick is due.
  bool idleTimer();
  QdControl *getMouseControl() const;
  // The effective tool for the card in its stack.
  uint32_t getTool();
  QdControl *getFocusedControl() const;
  // The innermost control with the keyboard focus, down through the groups that hold it.
  QdControl *getInnermostFocusedControl() const;

  QdIoStatus save(QdFileHandle *stream, uint32_t part, bool force, uint32_t version);
  QdIoStatus load(QdFileHandle *stream, QdStackFileReader &reader);
  // In an object blob a card is followed by the records of its controls, in layer order.
  QdIoStatus saveControls(QdFileHandle *stream, uint32_t version, uint32_t part);
  QdIoStatus loadControls(QdFileHandle *stream, QdStackFileReader &reader);

  QdCardObjectEntry *objects = nullptr;  // ring, owned
  // The layers of the card's border and selection handles (its top) and of its background
  // (its bottom) in the last frame of the stack's tile cache.
  uint32_t foregroundLayerId = 0;
  uint32_t backgroundLayerId = 0;
  // The entries that named background groups when the list was last walked, in list order,
  // with the value of the shared generation count at that walk (0: walk again). Entries that
  // are no longer backgrounds may remain and are skipped; every entry naming a background is
  // here while the generation holds.
  std::vector<QdCardObjectEntry *> backgroundEntries;
  uint64_t backgroundsGeneration = 0;
  // The controls a card read from a blob brought with it, owned until they are pasted into a
  // stack; empty for cards of a stack.
  QdObject *blobControls = nullptr;
  // The control holding the keyboard focus (empty: the card itself), the one that held it
  // before, and the one under the pointer or pressed.
  QdObjectHandle keyFocus;
  QdObjectHandle oldKeyFocus;
  QdObjectHandle mouseFocus;
  uint8_t mousePressed = 0;
  QdObjectHandle defaultButton;
  QdObjectHandle standingDefaultButton;
  // "objectSelectionStarted" went out during the marquee drag.
  uint8_t selectionNotified = 0;

 private:
  // handleMessage after the card's own handlers: its backgrounds, then its stack; a card that
  // was closed as the message arrived lets go of the controls it looked up.
  QdExecStatus passPastScript(QdHandlerType kind, QdNameRef message, QdParameter *parameters,
                              QdObject *passing, QdExecStatus status, bool closed);
  // Every change to the list goes through these two, which keep backgroundEntries: an entry
  // linked directly below `below` (at the top for null), and one unlinked (not freed).
  void linkEntry(QdCardObjectEntry *entry, QdCardObjectEntry *below);
  void unlinkEntry(QdCardObjectEntry *entry);
  void walkBackgrounds();
};
