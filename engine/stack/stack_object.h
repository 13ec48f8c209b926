// Stacks: the document, owner of its cards (in card order), its controls (everything any card
// shows, backgrounds included), its audio and video clips and its substacks. The stack's id is
// its id counter: it holds the highest id in use, and each new card or control takes the next.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "engine/object/object.h"
#include "engine/stack/card.h"
#include "engine/stack/group.h"
#include "engine/stack/object_id_cache.h"
#include "engine/stream/stream.h"

class QdChunk;
class QdExecContext;
class QdExpression;
struct QdUiWindowShape;
struct QdViewGeometryInput;

// Persistent flag bits of stacks.
enum : uint32_t {
  kQdStackFlagLinkAttributes = 0x20,
  kQdStackFlagOpaque = 0x40,
  kQdStackFlagDecorations = 0x200000,
  kQdStackFlagMenuBar = 0x20000,
  kQdStackFlagSizes = 0x1000000,
  kQdStackFlagTitle = 0x2000000,
  kQdStackFlagStackFiles = 0x80000000,
};

// Run-time state bit of stacks: only marked cards count in card references.
constexpr uint32_t kQdStackStateMarkedOnly = 0x20000;
// Run-time state bits of stacks that opening, closing and card navigation keep.
enum : uint32_t {
  kQdStackStateKeyFocus = 0x10,
  kQdStackStateRaiseDeferred = 0x4000,
  kQdStackStateOpening = 0x8000,
  kQdStackStateResumeOwed = 0x10000,
  kQdStackStateClosing = 0x400000,
  kQdStackStateBeingDeleted = 0x1000000,
  kQdStackStateTitleStale = 0x4000000,
  // A new rectangle waits for the window until the screen is unlocked.
  kQdStackStateGeometrySync = 0x40000000,
  // Placed by a script since it opened, so the screen bounds leave it where it is.
  kQdStackStatePlaced = 0x2000,
  kQdStackStateIconified = 0x40000,
};
// The software compositor, the one type a stack's tile cache can have here.
constexpr uint32_t kQdCompositorSoftware = 1;
// The execution error of a modal loop ended by the abort key.
constexpr uint16_t kQdErrorModalAborted = 624;
// The number of iconified stacks.
extern uint32_t gIconifiedStackCount;
// Raised while a press holds the browse tool's pressed cursor.
extern uint32_t gPressedCursorCount;
// A stack whose window has had no cursor set.
constexpr uint32_t kQdStackNoCursor = 0xFFFFFFFF;

// Persistent flag bits of stacks that opening and navigation read.
enum : uint32_t {
  kQdStackFlagStyleMask = 0x7,
  kQdStackFlagCantModify = 0x40000,
  kQdStackFlagDynamicPaths = 0x80000,
  // Text is laid out in printer fonts.
  kQdStackFlagFormatForPrinting = 0x8000000,
};

// Run-time state bit of stacks: menus stay editable (no stack menu bar in an editing mode).
constexpr uint32_t kQdStackStateEditMenus = 0x8000000;
// Bits of QdStack::menuFlags: the stack serves as a button's menu; it was built from a button's
// menu text, so its cards draw the theme's popup-menu background.
constexpr uint8_t kQdStackMenuFlagIsMenu = 0x1;
constexpr uint8_t kQdStackMenuFlagTextMenu = 0x4;
// The auto-scroll of a menu cut to the screen.
enum : uint8_t {
  kQdMenuScrollIdle = 0,
  kQdMenuScrollUp = 3,
  kQdMenuScrollDown = 4,
  kQdMenuScrollUpFast = 5,
  kQdMenuScrollDownFast = 6,
};

// The window modes a stack opens in; 0 while closed.
enum QdStackMode : uint32_t {
  kQdStackModeClosed = 0,
  kQdStackModeTopLevelEditable = 1,
  kQdStackModeTopLevel = 2,
  kQdStackModeModeless = 3,
  kQdStackModePalette = 4,
  kQdStackModeModal = 5,
  kQdStackModeSheet = 6,
  kQdStackModePulldown = 7,
  kQdStackModePopup = 8,
  kQdStackModeOption = 9,
  kQdStackModeCascade = 10,
  kQdStackModeIconified = 12,
  kQdStackModeDrawer = 13,
  kQdStackModeTooltip = 14,
  kQdStackModeDefault = 16,
};

// The kinds of reference a script makes to a card, background or clip, numbered as the
// script language numbers its chunk words.
enum QdObjectReference : uint32_t {
  kQdReferenceThis = 10,
  kQdReferenceFirst = 11,  // to kQdReferenceFirst + 9, the tenth
  kQdReferenceLast = 21,
  kQdReferenceNext = 22,
  kQdReferencePrevious = 23,
  kQdReferenceMiddle = 24,
  kQdReferenceAny = 25,
  kQdReferenceId = 27,
  kQdReferenceExpression = 28,
};

// Bits of stackFlags.
enum : uint32_t {
  kQdStackStateBehaviorsPending = 0x40000,
  // An object of the stack (or of one of its substacks) serves as a behaviour.
  kQdStackStateBehaviorSource = 0x800000,
  kQdStackStateFullscreen = 0x1000000,
};
// Bit of stackFlags while a main stack is held open for its substacks.
constexpr uint32_t kQdStackStateHeldForSubstacks = 0x400000;

// Persistent flag bits of stacks that deletion reads.
enum : uint32_t {
  kQdStackFlagCantDelete = 0x4000,
  kQdStackFlagDestroyWindow = 0x10000000,
  kQdStackFlagDestroyStack = 0x20000000,
};
// Run-time state bit of a stack whose window came from elsewhere and is not its to destroy.
constexpr uint32_t kQdStackStateForeignWindow = 0x200000;

struct QdLinkAttributes {
  QdColor linkColor = {0, 0, 0};
  QdAutoRef<QdStringRef> linkColorName;
  QdColor linkHiliteColor = {0, 0, 0};
  QdAutoRef<QdStringRef> linkHiliteColorName;
  QdColor linkVisitedColor = {0, 0, 0};
  QdAutoRef<QdStringRef> linkVisitedColorName;
  bool underlineLinks = false;
};

class QdExternalList;

// The link colours and underlining of stacks without their own; the link global properties
// set them.
extern QdLinkAttributes gDefaultLinkAttributes;

// How a stack came to be loaded, which decides whether its external libraries may load.
enum QdStackOrigin : uint8_t {
  kQdStackOriginData = 0,        // built in memory, or read from data, a URL or the clipboard
  kQdStackOriginSearchPath = 1,  // found by name along the stack-file search path
  kQdStackOriginOpened = 2,      // a file opened deliberately by its path, or the project
};

class QdStackView;

class QdStack : public QdObject {
 public:
  QdStack();
  ~QdStack() override;
  // A copy (stack_copy.cpp): the id counter, the stack's own fields and copies of its controls
  // and cards under the same ids; closed, with no substacks, window or file name. An unnamed
  // source gives a copy named from the time: "Stack <seconds>", then "Stack <seconds>.2",
  // ".3" ... for more copies in the same second. Clips are not copied.
  QdStack(const QdStack &source);
  // A new stack copied from this one (the template stack or any pattern), owned by the
  // dispatcher's first stack and added to the main stacks; unless it copies a template that
  // was placed away from (0, 0), it is centred on the default stack and moved gNewStackOffset
  // right and down. "newStack" goes to it; null when a handler deleted it.
  QdStack *newStack();
  // A stack from the clipboard joins the main stacks, renamed "Copy of <name>", then
  // "Copy (2) of <name>" ... ("Unnamed" for no name) while its name is taken; it is centred
  // on the default stack and opened.
  void paste() override;

  QdChunkType getChunkType() const override { return kQdChunkTypeStack; }
  const char *getTypeName() const override { return "stack"; }
  QdStack *asStack() override { return this; }
  const QdPropertyTable *getPropertyTable() const override;
  const QdObjectPropertyList *getPropertiesList() const override;
  // A stack's name holds no comma (each becomes "_") and is never empty ("Untitled").
  void setName(QdExecContext *ctx, QdStringRef newName) override;
  // Ids only grow: a smaller one fails with 557; a larger one sends "idChanged".
  void setId(QdExecContext *ctx, uint32_t newId) override;
  // A stack is its own stack, substacks included: its cards' messages make it the default
  // stack.
  QdObject *findStack() override { return this; }
  // A stack with external libraries, loaded or to load, may hear any message.
  bool hearsNoMessage(QdNameRef name) override {
    return externalsList == nullptr && (!externals || QdStringIsEmpty(externals)) &&
           hasNoHandlers();
  }
  // The stack's own handlers, then those of its loaded external libraries, then its owner.
  QdExecStatus handleMessage(QdHandlerType kind, QdNameRef message, QdParameter *parameters,
                             QdObject *passing) override;
  QdExecStatus passMessageOn(QdHandlerType kind, QdNameRef message, QdParameter *parameters,
                             QdObject *passing, QdExecStatus status) override;
  bool ownHandlersComeFirst() override;
  // Substacks are checked first, all of them: one that refuses leaves every one in place.
  bool deleteObject(bool check) override;
  // The cards (shallow: the cards alone), then the controls; a deep walk goes into the cards'
  // controls and the substacks as well.
  bool visitChildren(uint32_t options, uint32_t part, QdObjectVisitor *visitor) override;
  // When the stack's font changed, the open stack's card and open substacks recompute theirs;
  // the card hears that fonts changed.
  // A stack that lays its text out with ideal metrics takes that font in place of its owner's.
  bool recomputeFonts(QdFont *ownerFont, bool force) override;
  void fontsChanged() override;
  // The stack formats for printing, or is full screen with a mode that scales it.
  bool usesScaledFonts() const override;
  // Every font of the stack made again from its owner's, heard by its objects and redrawn:
  // after the font files, the printer or the scaling changed.
  void refreshFonts();
  // Runs the change; when it changed whether an open stack's text is laid out in ideal
  // metrics, the fonts are made again.
  template <class Change>
  void changeFontScaling(Change &&change) {
    const bool scaled = usesScaledFonts();
    change();
    if (openCount != 0 && usesScaledFonts() != scaled) refreshFonts();
  }

  // What the view is computed from for the requested rectangle: in full screen, the display
  // holding the stack and the full-screen mode.
  QdViewGeometryInput getViewGeometryInput(const QdRectangle &requested) const;
  // Full screen (stack_fullscreen.cpp). In force while the fullscreen flag is set or the
  // platform takes full screen over itself.
  bool isFullscreenInForce() const;
  // The view for the stack's rectangle: the window is the stack's rectangle at its scale, or in
  // full screen covers the display holding the stack with the mode fitting the stack into it.
  // A changed visible rectangle or transform redraws the whole stack, and a changed transform
  // goes to the controls' native layers. With bound the window is moved, its size kept, onto
  // the display holding most of it (the screen without one). Returns the adjusted rectangle.
  QdRectangle recomputeView(bool bound);
  // A new window rectangle goes to the window at once, or at the next update while the screen
  // is locked or updates are disabled on an open, visible stack; the tile cache's viewport
  // follows it, and in full screen the whole stack is redrawn.
  void setViewWindowRect(const QdRectangle &window);
  // A window rectangle held back goes to the window (the update step); true when it did.
  bool applyPendingWindowRect();
  // The window reports its content rectangle after the user or the system moved or sized it:
  // in full screen the view is recomputed for it; otherwise the stack's rectangle follows the
  // window through the view's transform, keeping its size exactly on a pure move. Then
  // syncFromView.
  void viewFromWindowGeometry(bool sendMove);
  // Stores the scale when it differs (a NaN always does), recomputes the view with the window
  // kept on its display and builds the window shape again at the new scale.
  void setScaleFactor(double scale);
  // After the fullscreen flag changed: the window is built again (its fonts made again when
  // fontsChanged and the stack is open) and the view recomputed.
  void setViewFullscreen(bool fontsChanged);
  // Stores the mode and recomputes the view.
  void setFullscreenMode(uint32_t mode);

  uint32_t allocateObjectId() { return ++id; }
  // This stack when the chunk type is a stack's and the id is its id, or (when allowed) its
  // alternative id, which is none when 0; else null.
  QdStack *matchesId(QdChunkType type, uint32_t stackId, bool allowAlternative);
  // This stack when the chunk type is a stack's and the name is its name by the object-name
  // rules, or else its file name's text (caselessly); else null.
  QdStack *matchesName(QdChunkType type, QdNameRef searched);
  // Adds an owned card at the end of the card order, or a control to the stack's controls.
  void appendCard(QdCard *card);
  void appendControl(QdObject *control);
  void appendSubstack(QdStack *substack);
  // The control with that id among the stack's controls and their children, else null.
  QdObject *findControlById(uint32_t controlId) const;
  // The card with that id, through the id cache.
  QdCard *findCardById(uint32_t cardId);
  // The object of the type (49: any control) with that id among the stack's controls, through
  // the id cache; with groupsDeep, inside groups too.
  QdObject *findObjectById(QdChunkType type, uint32_t objectId, bool groupsDeep);
  // The id cache, made on first use; false when it cannot hold the object.
  bool cacheObject(QdObject *object);
  void uncacheObject(QdObject *object);
  QdObject *findCachedObject(uint32_t objectId);
  uint32_t countCards() const;
  // Card and background references; they honour the card filter (a background and marked
  // cards only). Text is the id or the number or name the reference gives, else null.
  QdCard *findCard(QdObjectReference type, QdStringRef text, QdChunkType chunkType);
  QdObject *findBackground(QdObjectReference type, QdStringRef text, QdChunkType chunkType);
  // The card of that name, or of that number among the cards that pass the filter.
  QdCard *findCardByName(QdStringRef text);
  // The same for a name already made (a chunk's name selector).
  QdCard *findCardByName(QdNameRef name);
  // The background an ordinal (this to any), an id (alternative ids too) or a name or number
  // gives, over the stack's controls.
  QdObject *findBackgroundByOrdinal(QdObjectReference type);
  QdObject *findBackgroundById(uint32_t groupId);
  QdObject *findBackgroundByName(QdStringRef text);
  // Audio clips (43) or video clips (44) by ordinal (first to tenth, last, middle, any), by id,
  // or by number or name.
  QdObject *findClip(QdObjectReference type, QdStringRef text, QdChunkType chunkType);
  // The 1-based position of the object among the objects of the type that count, or with null
  // their number: substacks (41), the cards that pass the filter (46), background groups (45);
  // clips (43, 44) always give their number; other types count the current card's controls.
  uint32_t getObjectNumber(QdChunkType chunkType, QdObject *object);
  // The 1-based position of the card among the cards that pass the filter; with null, their
  // number.
  uint32_t getCardNumber(const QdCard *card) const;
  // Moves the card to position n of the card order (1 first; past the end, last).
  void moveCardToNumber(QdCard *card, uint32_t n);
  void setMarkedOnly(bool on) { setStateFlag(on, kQdStackStateMarkedOnly); }
  void setBackgroundFilter(QdObject *group) { backgroundFilter = group != nullptr ? group->id : 0; }

  // Card navigation: the one place where the stack changes cards, with the close and open
  // messages of both cards. 1 when the change ended normally, or something else changed the
  // card meanwhile, or the stack closed; 0 when a close, pre-open or open step failed while the
  // stack still showed the card of that step.
  uint32_t goToCard(QdCard *card, bool addToRecent, bool dynamicPath);
  // Links the card in after the current card, goes to it and sends it "newCard".
  QdExecStatus insertCard(QdCard *card);
  // Takes the card out of the card order (going elsewhere first when it is current) and out of
  // the card histories; the caller keeps it.
  void removeCard(QdCard *card);
  // Steps forward over count cards that pass the marked filter, going to each; false when the
  // abort key stopped the walk (execution error 488).
  bool goForwardCards(uint16_t count);
  QdExecStatus mouseEnterWindow();
  // A new card for a stack that must show one, made its current card when it has none.
  QdCard *appendNewCard();

  // Sorting, finding and marking cards (see card_sorting.cpp and card_finding.cpp). The sort
  // answers false without a key expression.
  bool sortCards(QdExecContext &ctx, uint32_t direction, uint32_t type, QdExpression *key,
                 bool markedOnly);
  void markCardsWhere(QdExecContext &ctx, QdExpression *expression, bool mark);
  // True when every word was found on the current card; the field of the first word found.
  bool findOnCard(QdExecContext &ctx, uint32_t mode,
                  const std::vector<QdAutoRef<QdStringRef>> &words, QdChunk *fieldChunk,
                  bool continueSearch, QdObject **r_field);
  // Leaves "not found" in the result when no card matched, else empties it.
  void find(QdExecContext &ctx, uint32_t mode, QdStringRef text, QdChunk *fieldChunk);
  void markCardsByFinding(QdExecContext &ctx, uint32_t mode, QdStringRef text, QdChunk *fieldChunk,
                          bool mark);

  // Events (stack_events.cpp). Each input operation does nothing while the stack is closed or
  // closing; otherwise it goes to the current card, and keys the card declines are the
  // stack's own.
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
  // The keys no card or control took; true when the key meant something to the stack.
  bool handleStackKey(uint32_t key);
  // The "idle" tick: sent while the stack holds the key focus under the browse tool; the
  // external library's idle callback runs on every tick of the open stack. Whether another
  // tick is due.
  bool idleTimer();
  bool acceptsInput() const;

  // Opening and closing. Without a display the stack opens without a window: its current card
  // opens and the opening messages run. 1 when open, 0 when an opening message failed and the
  // stack stayed on its card.
  uint32_t openWindow(const QdRectangle &reference, QdStackMode mode, QdStack *parentStack,
                      uint32_t position, uint32_t alignment);
  // The loop of a modal or sheet stack: true when it ended with the stack closed, false when
  // the abort key ended it (error 624, and the stack closed and scheduled for destruction).
  bool runModalLoop();
  uint32_t close() override;
  // The stack's rectangle (stack_geometry.cpp): the view's rectangle for the one asked for (a
  // resizable stack keeps to its maximum size); a new position sets the placed bit; a menu's
  // scroll ends, and an open pulldown or option menu keeps its place and takes the height as
  // its fixed and full height. An open window follows at once, or at the next update while
  // the screen is locked; then the card takes the new size ("resizeStack"). The rectangle
  // never includes a menu bar the display shows above the window's area.
  void setRectangle(const QdRectangle &rectangle) override;
  // The stack takes the rectangle the view gives for what its window shows: a new size resizes
  // the card, a new position is taken and, with sendMove, sends "moveStack" with the new left
  // and top. Nothing while the screen is locked. When either changed, every open stack whose
  // window this one's owns (sheets, drawers) takes what its own window shows in the same way,
  // with "moveStack".
  void syncFromView(const QdRectangle &shown, bool sendMove);
  // Under a screen lock the current card takes the stack's size (its height grown by the
  // vertical scroll); when that changed, "resizeStack" goes to it with the new width and
  // height and the old ones given.
  void resizeStep(uint32_t oldWidth, uint32_t oldHeight);
  // A reshape held back by a screen lock goes to the window (the update step).
  void applyPendingReshape();
  // Windows (stack_window.cpp): ensureWindow makes the window when there is none (false when
  // none can be made); updateWindow builds it again after a change the window holds;
  // takeOverWindow makes this stack show in the old stack's window, after the old stack's
  // closing messages (false when one failed).
  bool ensureWindow();
  void updateWindow();
  void destroyWindow();
  void showWindow();
  // The visible flag changed: an open stack shows or hides its window to match.
  void applyVisibility();
  // The window's shape (stack_window_shape.cpp). loadWindowShape builds it from the image
  // windowShapeId names, at the image's size times the device scale and the scale factor
  // (none when there is no such image or it has no transparency); rebuildWindowShape builds
  // it again at the current scale, gives it to the window and redraws the whole stack.
  bool loadWindowShape();
  void freeWindowShape();
  void rebuildWindowShape();
  bool takeOverWindow(QdStack *oldStack);
  void setIconified(bool on);
  // The window was minimised or restored: "iconifyStack" or "uniconifyStack" goes to the card.
  void iconify();
  void uniconify();
  QdStackMode getMode() const;

  // The window's cursor (stack_cursor.cpp). setCursor shows the busy cursor while the engine
  // is busy, else the cursor scripts set, else the one given; only a change (or force) goes
  // to the display. updateCursor sets the current tool's cursor; holdPressedCursor and
  // resetCursor raise and lower the pressed count around it; forgetStandardCursor drops a
  // standard cursor before the display builds its table again.
  void setCursor(uint32_t shape, bool force);
  uint32_t getToolCursor();
  void updateCursor(bool force);
  void holdPressedCursor();
  void resetCursor();
  void forgetStandardCursor();
  // A closed stack's own mode: its style plus 2, or top level for style 0.
  QdStackMode getDefaultMode() const;

  // The stack that holds this one as a substack, else this stack (a main stack whose owner is
  // another main stack is still its own main stack).
  QdStack *getMainStack();
  // The stack that owns this one (its main stack, or the dispatcher's first stack for a stack
  // read without a parent); null when the owner is no stack.
  QdStack *getOwnerStack() const;
  // The stack itself when the name is its name or file name; else a whole number n gives this
  // stack's n-th substack, any other name its main stack or the first of the main stack's
  // substacks that answers to it.
  QdStack *findSubstackByName(QdNameRef stackName);

  // Look-ups from the stack's own lists out to every stack the dispatcher knows. They answer
  // null for nothing found and never report errors.
  // The card with that id in the card order, without the id cache.
  QdCard *findCardInRing(uint32_t cardId);
  // The first control of the stack's controls (groups searched inside) that answers to the
  // name for the type (49: any control).
  QdObject *findControlByName(QdChunkType type, QdStringRef name);
  // Audio clips for type 43, video clips for any other type: by id; by name, where a whole
  // number n gives the n-th clip (0 or past the end: none).
  QdObject *findClipById(QdChunkType type, uint32_t clipId);
  QdObject *findClipByName(QdChunkType type, QdStringRef name);
  // The stack itself when the id is its own (id or alternative id), else the main stack or the
  // first of its substacks that has the id; 0 gives none.
  QdStack *findSubstackById(uint32_t stackId);
  // The stack's own family first, then every stack the dispatcher finds (which may load it).
  QdStack *findStackByName(QdNameRef stackName);
  QdStack *findStackByNameString(QdStringRef stackName);
  QdStack *findStackById(uint32_t stackId);
  // The stack the stack's own stackFiles entry of that name loads: the substack of that name
  // in the loaded file, else its main stack; null for no entry or a file that fails to load.
  QdStack *findStackInStackFiles(QdNameRef stackName);
  // The main stack, then each of its substacks: clips of type 43 and 44 in their lists, other
  // types among the controls.
  QdObject *findObjectByIdAcrossSubstacks(QdChunkType type, uint32_t objectId);
  QdObject *findObjectByNameAcrossSubstacks(QdChunkType type, QdStringRef name);
  // This stack, then its family, then every main stack the dispatcher holds; 0 gives none.
  QdObject *resolveObjectById(QdChunkType type, uint32_t objectId);
  // A name that is a whole number is tried as an id first; then the name in this stack, its
  // family and the dispatcher's main stacks.
  QdObject *findObjectByIdName(QdChunkType type, QdStringRef name);
  // Resolves the behaviour references of the stack, its cards and controls and its substacks;
  // false at the first that cannot be made.
  bool resolveBehaviors();

  // Marks the groups that stand on no card or on more than one as shared.
  void markSharedGroups();

  // Deletion by a script or the user (stack_deletion.cpp): after the checks, the substacks go,
  // "deleteStack" goes to the current card and the stack leaves every list; the caller
  // schedules the deletion.
  bool isDeletable() override { return isDeletable(false); }
  // False with execution error 347 (the stack's long name as hint) unless the stack has a live
  // owner, runs no handler, is not the dispatcher's first stack nor a menu's, every card may go
  // and no control or substack runs a handler; with userAction its cantDelete must be clear.
  bool isDeletable(bool userAction);
  void removeReferences() override;
  // After a close: the main stack (never a panel stack) goes to the stacks to destroy when it
  // asks to be destroyed, is closed, is not the dispatcher's first stack and has no substack
  // open.
  void scheduleDestruction();
  // Keeps a main stack's resources alive while a substack is open: with substacks (or force)
  // the stack's first open is done once more without counting; the close undoes it.
  void openForSubstack(bool force);
  void closeForSubstack(bool force);

  // Walks (stack_walks.cpp). The callback runs on the stack, then on each substack, stopping
  // at the first false; the child-window walk runs it on each substack whose window this
  // stack's window owns (dropping handles that no longer resolve).
  bool forEachInTree(bool (*callback)(QdStack *stack, void *data), void *data);
  bool forEachChildWindowStack(bool (*callback)(QdStack *stack, void *data), void *data);
  // Every control drops the per-card data of cards that are gone; then each substack compacts.
  void compact();
  // Whether the card with that id (else the current card when its id matches) shows the
  // control.
  bool cardContainsControl(uint32_t cardId, uint32_t controlId);
  // Sends (stack_save_request.cpp) "saveStackRequest" to the current card; only when no handler
  // took it (it passed or was not handled) is the stack, or a substack's main stack, saved by the
  // dispatcher. 0 when a handler kept the save, else the save's status.
  uint32_t saveWithRequest(QdStringRef path, uint32_t version);

  // The tool that applies to the object (stack_queries.cpp): help always; browse in any mode
  // but the editable top level; there the pointer only for objects that may be selected.
  uint32_t getEffectiveTool(QdObject *object);
  // Sets or clears bits of stackFlags; whether they changed.
  bool changeStackFlag(bool set, uint32_t bits);
  // The flag and state bits as the engine asks them: hcAddressing, cantModify, hcStack, the
  // style (bits 0-2 of the flags) and iconified.
  bool getHcAddressing() const;
  bool getCantModify() const;
  bool isHcStack() const;
  uint32_t getStyle() const;
  bool isIconified() const;
  int32_t getVerticalScroll() const { return verticalScroll; }
  bool hasWindow() const { return window != 0; }
  uint32_t getWindow() const { return window; }
  // The stack's own setting (1 shown, another value hidden), else the engine-wide one (0).
  bool showsInvisibleObjects() const;
  // Stores the setting. Drawn with a window, the stack would be drawn again when the answer
  // changed; headless nothing is drawn.
  void setShowInvisibles(uint8_t value);

  // Menus (stack_menu.cpp): the buttons whose menu the stack is, the mnemonics of its
  // buttons, the menu bar, and the scrolling of a menu cut to the screen.
  void addMenuOwner(QdObject *button);
  // Removes the first entry of the button; nothing when it is none.
  void removeMenuOwner(QdObject *button);
  // Mnemonic keys are kept folded to lower case.
  void addMnemonic(QdObject *button, uint32_t key);
  void removeMnemonic(QdObject *button);
  // The button of the first entry of the key, whatever its state; null when none.
  QdObject *findMnemonicButton(uint32_t key) const;
  // The first entry of the key whose button is visible and enabled, as typing it picks.
  QdObject *findActiveMnemonicButton(uint32_t key) const;
  bool isMenu() const { return (menuFlags & kQdStackMenuFlagIsMenu) != 0; }
  // A menu whose full height was cut to the screen, or whose items are shifted.
  bool isScrolledMenu() const;
  // Proposes the stack's menu bar to the display while it holds the focus.
  void updateMenuBar();
  // Moves every control of the stack down by dy (up when negative) and adds dy to menuScroll.
  void shiftMenuControls(int32_t dy, bool redraw);
  // Starts, keeps or stops the auto-scroll from the pointer's y in window coordinates; true
  // while a scroll runs, when the card must not see the real pointer.
  bool trackMenuScroll(int32_t y);
  // One auto-scroll step (the stack's "internal" timer); the next one is scheduled while the
  // scroll goes on.
  void menuScrollStep();
  // After a keyboard move: shifts the items so the focused one stands clear of the bands.
  void keepFocusedItemVisible();
  // Draws the border and the scroll bands of a scrolled menu (with no context it only
  // measures) and keeps the dirty rectangle (window coordinates) off them.
  void drawMenuScrollBands(QdDrawContext *context, QdRectangle *io_dirty);
  // Opening records the full height of a menu cut to the screen; closing undoes the scroll
  // and gives the height back.
  void noteMenuCut(uint16_t fullHeight);
  void restoreMenuHeight();

  // Stacks used as menus (stack_menu_items.cpp). setupAsMenu makes the stack the menu of the
  // ring of controls (which it takes over) at the size: one card, no messages, fixed size.
  void setupAsMenu(QdObject *itemRing, uint16_t width, uint16_t height);
  // optionOffset becomes the middle of the n-th button of the card, else the fallback.
  void setMenuItemOffset(uint32_t itemNumber, int32_t fallback);
  // The item the release picked: its pick (empty for no item) and its number; the card gets
  // the release either way.
  void menuMouseUp(uint16_t button, QdStringRef *r_pick, uint16_t *r_item);
  void menuKeyDown(QdStringRef key, uint32_t keyCode, QdStringRef *r_pick, uint16_t *r_item);
  // The item whose accelerator is the key with the current modifiers, searched through
  // cascades ("Top|Middle|Item"); an empty pick when none.
  void findMenuItemByShortcut(uint32_t keyCode, QdStringRef *r_pick, bool *r_disabled);
  void raiseWindow();

  QdIoStatus save(QdFileHandle *stream, uint32_t part, bool force, uint32_t version);
  // Reads the record after its tag, up to the first tag that is not a child's.
  QdIoStatus loadStackRecord(QdFileHandle *stream, QdStackFileReader &reader, uint8_t tag);
  QdIoStatus loadSubstacks(QdFileHandle *stream, QdStackFileReader &reader);

  // Audio and video clips: adding gives the clip the next id and sends it "newAudioclip" or
  // "newVideoclip" (the message's status); removing sends "deleteAudioclip" or
  // "deleteVideoclip" first and hands the unlinked clip back (null when the message deleted
  // it).
  QdExecStatus addAudioClip(QdObject *clip);
  QdExecStatus addVideoClip(QdObject *clip);
  QdObject *removeAudioClip(QdObject *clip);
  QdObject *removeVideoClip(QdObject *clip);
  // Unlinks one of the stack's controls; no message.
  void removeControl(QdObject *control) override;
  // The stack's own link colours, else the engine's.
  const QdLinkAttributes *getLinkAttributes() const;

  QdAutoRef<QdStringRef> getStackFilesText() const;
  bool setStackFilesText(QdStringRef text);

  // The file name, with "." and ".." steps collapsed.
  void setFileName(QdStringRef path);
  // The path taken relative to the folder of the stack's file (its main stack's for a substack
  // never saved on its own); false when there is no such folder or the path is empty.
  bool resolveRelativePath(QdStringRef path, QdStringRef *r_path) const;
  // The path the stackFiles entry of that name gives, relative ones taken from the folder of the
  // stack's file; the empty string when no entry has the name.
  bool resolveStackFile(QdNameRef stackName, QdStringRef *r_path) const;
  // External libraries load only for a stack opened deliberately, and only from absolute paths
  // in the folders libraries may come from; a line that fails to load is skipped. They are
  // unloaded when the window goes and when the stack is destroyed, not when it closes.
  void loadExternals();
  void unloadExternals();

  // Drawing (stack_view.cpp): the card rendered through the stack's tile cache into its
  // surface, with the window's dirty region and the snapshot visual effects start from.
  // Adds the card rectangle to the dirty region and asks for a screen update.
  void invalidateRect(const QdRectangle &rect);
  // Card coordinates to window (logical) coordinates: the scroll, then the stack's scale.
  QdGAffineTransform getViewTransform() const;
  // Card coordinates to device pixels: the scale and the view's offset.
  QdGAffineTransform getDeviceTransform();
  // A rectangle of the card in screen (logical) coordinates: the view transform, then the
  // window's place on the screen.
  QdRectangle mapRectangleToScreen(const QdRectangle &area) const;
  // The part of the card the window shows, in card coordinates.
  QdRectangle getVisibleCardRect();
  // Flushes the tile cache, forgets the layers of the current card's controls and dirties the
  // whole window.
  void redrawAll();

  // Editing a background in place (background_editing.cpp): the group's children become the
  // only controls of the stack, on a temporary card that takes the current card's id, until
  // the edit stops and they go back into the group in that card's layer order. Starting
  // stops an edit in progress; a closed stack starts none.
  void startEditingGroup(QdGroup *group);
  void stopEditingGroup();
  bool isEditingGroup() const { return editedGroup != nullptr; }
  // Renders a frame and shows the dirty region; false when nothing was drawn.
  bool updateView();
  // Draws the window's content for the dirty rectangle (card coordinates): the current card,
  // unless a stack that draws no card of its own says otherwise.
  virtual void render(QdDrawContext *context, const QdRectangle &dirty);
  // Plays and empties the visual-effect queue over the area (card coordinates); true when
  // the user aborted it.
  bool runVisualEffects(const QdRectangle &area);
  // Takes the look of the area (card coordinates) that the effects played over it start
  // from; a closed stack keeps none.
  void snapshotForEffect(const QdRectangle &area);
  QdStackView *view = nullptr;  // owned, made with the stack's first drawing

  QdStack *substacks = nullptr;  // ring, owned
  QdCard *cards = nullptr;       // ring, owned
  QdCard *currentCard = nullptr;
  QdObject *controls = nullptr;  // ring, owned
  // While a background is edited in place (background_editing.cpp): the group, and the
  // stack's own current card, cards and controls, put aside for the temporary card.
  QdGroup *editedGroup = nullptr;
  QdCard *savedCurrentCard = nullptr;
  QdCard *savedCards = nullptr;
  QdObject *savedControls = nullptr;
  QdObject *audioClips = nullptr;
  QdObject *videoClips = nullptr;
  QdAutoRef<QdStringRef> title;
  uint32_t iconId = 0;
  uint32_t windowShapeId = 0;
  // The shape built from that image at the window's device size; owned, null for none.
  QdUiWindowShape *windowShape = nullptr;
  uint16_t minWidth = 32;
  uint16_t minHeight = 32;
  uint16_t maxWidth = 65535;
  uint16_t maxHeight = 65535;
  uint16_t decorations = 0x21F;
  // The display's id of the stack's window, 0 for none.
  uint32_t window = 0;
  // The cursor last set on the window.
  uint32_t cursor = kQdStackNoCursor;
  // What an external library asked to run on each idle tick; null for nothing.
  void (*idleCallback)() = nullptr;
  // Opacity in percent: 100 opaque.
  uint8_t blendLevel = 100;
  QdAutoRef<QdStringRef> windowTitle;
  // The tile cache the stack renders through, while it has one.
  struct Compositor {
    uint32_t type;
    uint32_t tileSize;
    uint32_t cacheLimit;
  };
  std::optional<Compositor> compositor;
  std::vector<std::pair<QdAutoRef<QdStringRef>, QdAutoRef<QdStringRef>>> stackFiles;
  QdLinkAttributes *linkAttributes = nullptr;
  QdAutoRef<QdStringRef> externals;
  QdExternalList *externalsList = nullptr;  // owned, made by loadExternals
  QdStackOrigin origin = kQdStackOriginData;
  QdAutoRef<QdStringRef> fileName;
  QdAutoRef<QdNameRef> menuBar;
  uint32_t stackFlags = 0;
  int32_t verticalScroll = 0;
  QdRectangle lastRectangle = {0, 0, 0, 0};
  uint8_t menuFlags = 0;
  std::vector<QdObjectHandle> menuOwners;
  struct Mnemonic {
    uint32_t key;
    QdObjectHandle button;
  };
  std::vector<Mnemonic> mnemonics;
  // How far the menu's controls are shifted up (0 or negative), the height the menu had
  // before it was cut to the screen (0: not cut), and the auto-scroll that runs.
  int16_t menuScroll = 0;
  uint16_t menuFullHeight = 0;
  uint8_t menuScrollState = 0;
  // The middle of the current item, where an option menu places itself under the pointer.
  int32_t optionOffset = 0;
  uint32_t scriptLineEnding = 0;
  QdObjectIdCache *objectIdCache = nullptr;  // owned, made on first use
  uint32_t backgroundFilter = 0;
  QdStackMode mode = kQdStackModeClosed;
  QdObjectHandle parentWindowStack;
  QdAutoRef<QdStringRef> documentFileName;
  // 0: the engine-wide setting, 1: shown, 2: hidden.
  uint8_t showInvisibles = 0;
  bool deferScreenUpdates = false;
  // How full screen fits the stack to the display; 1 is none.
  uint32_t viewFullscreenMode = 1;
  // The view: whether the full-screen fit applies (full screen in force on a display), the
  // window's content rectangle on the screen, the part of the stack it shows and the
  // transform from stack (after the scroll) to window coordinates.
  bool viewFullscreenKnown = false;
  QdRectangle viewWindowRect = {0, 0, 0, 0};
  QdRectangle viewVisibleRect = {0, 0, 0, 0};
  QdGAffineTransform viewTransform = {1, 0, 0, 1, 0, 0};
  // viewWindowRect waits for the update to go to the window.
  bool viewWindowRectPending = false;
  // The next rebuild of the window makes the fonts again.
  bool windowNeedsRecreate = false;
  double scaleFactor = 1.0;
  // Read from a url or from data: it loads no externals, and its opening messages run only in
  // an engine that denies no security category.
  bool untrusted = false;
};

// What opening, closing and navigation ask of the dispatcher. An opened stack joins (or moves
// to the front of) the open stacks and loads its external libraries; a closed one leaves them.
void QdStackNoteOpened(QdStack *stack);
void QdStackNoteClosed(QdStack *stack);
// A stack opens editable unless the dispatcher, forced as opening asks, refuses editing.
bool QdStackIsEditingAllowed();
// A stack named from the asking stack: its own tree first, then the dispatcher's stacks.
QdStack *QdStackFindByName(QdStack *from, QdStringRef name);
// A stack by id: through the dispatcher once there is one, else in the asking stack's tree.
QdStack *QdStackFindById(QdStack *from, uint32_t id);

// The execution library's stable sort of values by sort type and direction, which orders cards
// by their keys; installed by that library, null before.
typedef void (*QdCardSortFunction)(QdExecContext &ctx, uint32_t direction, uint32_t type,
                                   const QdValueRef *values, uint32_t count,
                                   std::vector<QdValueRef> *r_sorted);
extern QdCardSortFunction gCardSort;

// The find modes.
enum : uint32_t {
  kQdFindNormal = 1,
  kQdFindWhole = 2,
  kQdFindWord = 3,
  kQdFindCharacters = 4,
  kQdFindString = 5,
};

// Splits the find text into its words for the modes normal, word and characters: the runs of
// characters that are not white space. Other modes, and a text with no word, search the whole
// text as one.
bool QdFindSplitWords(QdStringRef text, uint32_t mode,
                      std::vector<QdAutoRef<QdStringRef>> *r_words);

// The text search inside fields, which belongs to the field class. Until that class installs
// its own, no card has a field to search, so nothing is found.
class QdFieldSearchServices {
 public:
  virtual ~QdFieldSearchServices() = default;
  // The field of the card holding the word in the mode, searching on after the last found
  // field when asked; null when none does.
  virtual QdObject *findInFields(QdCard *card, QdStringRef word, uint32_t mode, QdObject *lastField,
                                 bool continueAfterLast) {
    return nullptr;
  }
  // Whether that field holds the word as shown on the card.
  virtual bool findInField(QdObject *field, QdCard *card, QdStringRef word, uint32_t mode,
                           bool continueAfterLast) {
    return false;
  }
  virtual void clearFound(QdObject *field) {}
  virtual void showFound(QdObject *field) {}
};
extern QdFieldSearchServices *gFieldSearchServices;
// The field holding the text the last find found.
extern QdObjectHandle gFoundField;

// The engine-wide showInvisibles setting (the current tool is one of the engine settings).
extern bool gShowInvisibles;
// How far right and down from the default stack's centre a new stack lands.
extern int32_t gNewStackOffset;
// The clock, in whole seconds, that unnamed copies are named from.
extern time_t (*gStackCopyClock)();
// The template stack new stacks copy; empty until start-up makes one.
extern QdObjectHandle gTemplateStack;

// A stack that goes away leaves the top stack (found again among the open stacks), the last
// top-level stack (which becomes the top stack) and the default stack (which becomes the last
// top-level stack).
void QdStackListForgetStack(QdStack *stack);

// The object as a stack, else null: an object that only answers the stack's chunk type without
// being one of this library's stacks is no stack.
QdStack *QdObjectAsStack(QdObject *object);
// The tool that applies to the object in the stack it belongs to (browse without one); under
// the browse tool that is browse in every stack, so no owner walk looks for the stack.
uint32_t QdStackGetObjectTool(QdObject *object);
// The stack the object belongs to through its owners (itself for a stack), else null.
QdStack *QdObjectFindStack(QdObject *object);
// The default stack, when it is a stack.
QdStack *QdStackGetDefault();
// Whether the two objects overlap at the threshold: 0 compares their rectangles in their
// windows, 1-255 their pixels whose alpha reaches it (a covered rectangle meets any pixel
// above it), 256 and more never overlap.
bool QdObjectsIntersect(QdObject *a, QdObject *b, uint32_t threshold);
// A picture of the object as it would be drawn (a card whole, a control with its focus border
// and, withEffects, what its bitmap effects paint), limited to the clip (card coordinates),
// drawn at the size (else the area's) times the scale: a new image, null for a stack or an
// empty area.
QdGImageRef QdObjectSnapshot(QdObject *object, const QdRectangle *clip, const QdPoint *size,
                             float scale, bool withEffects);

// Calls the visitor on the object and everything it holds: a stack's cards, controls and
// substacks, a group's children, and for a card outside a stack the controls it brought.
void QdObjectForEachInTree(QdObject *object, const std::function<void(QdObject *)> &visit);
// Visits each substack of the stack in order with the options, stopping at the first false.
bool QdStackVisitSubstacks(QdObject *stack, uint32_t options, QdObjectVisitor *visitor);

// Whether the object's name is the name, ignoring case; an unnamed object has none.
inline bool QdObjectHasName(const QdObject *object, QdNameRef name) {
  return object->getName() != nullptr && name != nullptr && object->hasName(name);
}

// Binds the object's behaviour reference to its behaviour when it can be found: a stack of the
// object's main stack and its substacks, and in it the button with the id (0: the stack
// itself). A reference that finds nothing is marked unresolved and not tried again.
bool QdObjectResolveParentScript(QdObject *object);
