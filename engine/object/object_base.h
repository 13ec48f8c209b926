// QdObject, the root class of every engine object (stacks, cards, groups, controls, clips and
// the dispatcher): identity, the persistent look, the script and its parsed handlers, custom
// property sets, the weak-reference proxy, the open count and the deferred-deletion
// bookkeeping, with the virtual operations through which the engine drives any object.
// Every object is a node of its owner's list of children.
#pragma once

#include <stdint.h>

#include "engine/object/chunk_type.h"
#include "engine/object/deleted_object_pool.h"
#include "engine/object/exec_status.h"
#include "engine/object/list_node.h"
#include "engine/object/message_path.h"
#include "engine/object/object_handle.h"
#include "engine/stream/stream.h"
#include "foundation/api/auto_ref.h"
#include "foundation/api/base.h"
#include "graphics/graphics.h"

class QdExecContext;
struct QdExecValue;
class QdFont;
class QdFileHandle;
class QdHandler;
class QdHandlerRunner;
class QdControl;
class QdStack;
class QdObjectInputStream;
class QdObjectOutputStream;
class QdHandlerList;
class QdNativeLayer;
class QdParameter;
class QdParentScript;
class QdParentScriptUse;
class QdPattern;
struct QdObjectPropertyList;
class QdObjectVisitor;
struct QdPropertyTable;
struct QdUndoRecord;

// Persistent flags used by the base class; subclasses define the other bits.
enum : uint32_t {
  kQdObjectFlagFontInfo = 0x8,  // only while the record is written and read
  kQdObjectFlagHasScript = 0x10,
  kQdObjectFlagShowBorder = 0x20,
  kQdObjectFlagOpaque = 0x40,
  kQdObjectFlagShadow = 0x80,
  kQdObjectFlagThreeD = 0x100,
  kQdObjectFlagVisible = 0x800,
  kQdObjectFlagDisabled = 0x1000,
  kQdObjectFlagTraversalOn = 0x2000,
  kQdObjectFlagLockLocation = 0x8000000,
  kQdObjectFlagsDefault = 0x960,
};

// Runtime state bits used by the base class; never stored.
enum : uint32_t {
  kQdObjectStateNoMessages = 0x1,
  kQdObjectStateSelected = 0x8,
  kQdObjectStateFocused = 0x10,
  kQdObjectStatePressed = 0x20,
  kQdObjectStateHilited = 0x40,
  kQdObjectStatePoppedUpMenu = 0x80000000,
};

// Bits of handlerFlags: the special handlers the parsed script declares, and a failed parse.
enum : uint8_t {
  kQdHandlerFlagIdle = 0x1,
  kQdHandlerFlagMouseWithin = 0x2,
  kQdHandlerFlagMouseStillDown = 0x4,
  kQdHandlerFlagParseFailed = 0x8,
  kQdHandlerFlagOpenControl = 0x10,
  kQdHandlerFlagPreOpenControl = 0x20,
  kQdHandlerFlagResizeControl = 0x40,
  kQdHandlerFlagCloseControl = 0x80,
};

// Bits of extraFlags (bit 1 is reserved).
enum : uint8_t {
  kQdExtraFlagCantSelect = 0x1,
  kQdExtraFlagNoFocusBorder = 0x4,
};

// Bits of fontFlags. All three own-attribute bits together: the object defines its text font,
// style and size itself.
enum : uint8_t {
  kQdFontFlagOwnFont = 0x1,
  kQdFontFlagOwnStyle = 0x2,
  kQdFontFlagOwnSize = 0x4,
  kQdFontFlagsOwnAll = 0x7,
  kQdFontFlagNeedsUnicode = 0x40,
  kQdFontFlagUnicodeEntry = 0x80,
};

// Bits of watchFlags: bit 0 watched, bits 1-6 kinds of change seen since, bit 7 cached.
enum : uint8_t {
  kQdWatchFlagWatched = 0x1,
  kQdWatchFlagPropertyChanged = 0x2,
  kQdWatchFlagInIdCache = 0x80,
};

// Bits of miscFlags.
enum : uint8_t {
  kQdMiscFlagScriptProperty = 0x1,  // kept by copies
  kQdMiscFlagIsBehavior = 0x2,      // registered with its parent-script record
  kQdMiscFlagPoolDetached = 0x4,    // detached from its pool while a message runs
};

// The property ids of the name forms (QdObject::formatNameProperty).
enum : uint32_t {
  kQdPropertyName = 217,
  kQdPropertyShortName = 218,
  kQdPropertyAbbrevName = 219,
  kQdPropertyLongName = 220,
  kQdPropertyId = 221,
  kQdPropertyShortId = 222,
  kQdPropertyAbbrevId = 223,
  kQdPropertyLongId = 224,
  kQdPropertyCustomPropertySet = 363,
  kQdPropertyLongNameForDescription = 743,
};

// One pattern slot: the stored id, and the pattern it names while the object is open.
struct QdObjectPattern {
  uint32_t id;
  QdPattern *pattern;
};

class QdIoArrayImage;

// One custom property set: its name (empty for the default set) and its properties. A set read
// from a stack file may still be as stored: a checked slice of the file's image, made into the
// array at its first use, and written back as it stands by a save while untouched. Loading
// thus costs a scan of the bytes rather than a value per property. Every reader and writer of
// the properties goes through these methods, which make the array first. The first set of the
// list is current.
struct QdObjectPropertySet {
  QdObjectPropertySet *next;
  QdNameRef name;

  // The keys joined by line feeds.
  bool getKeys(QdStringRef *r_keys) const;
  void clear();
  // Keeps exactly the keys of the lines of the text, each with its old value or empty.
  bool setKeys(QdStringRef keys);
  bool copyArray(QdArrayRef *r_array) const;
  bool setArray(QdArrayRef array);
  // Caseless unless the context's case-sensitive option is on; false when the key is absent.
  bool fetch(QdExecContext *ctx, QdNameRef key, QdValueRef *r_value) const;
  bool store(QdExecContext *ctx, QdNameRef key, QdValueRef value);
  QdArrayRef getArray() const;
  bool getMutableArray(QdArrayRef *r_array);
  // Takes a mutable array that nothing else holds as the set's properties.
  void adoptArray(QdArrayRef array);
  bool hasNestedArrays() const;
  QdObjectPropertySet *clone() const;

  // Keeps count bytes at offset in the image, an array value QdIoSkipArray passed, as the
  // set's properties until they are first used.
  void setStored(QdIoArrayImage *image, uint32_t offset, uint32_t count);
  // The bytes of a set still as stored (null once the set holds its array).
  const uint8_t *getStored(uint32_t *r_count) const;
  void destroyContents();

 private:
  // Makes the array of the stored bytes, once; false only when memory runs out, and the set
  // then stays as stored.
  bool decode() const;

  mutable QdArrayRef properties;        // a mutable array, null standing for the empty array
  mutable QdIoArrayImage *storedImage;  // retained while the properties are as stored
  mutable uint32_t storedOffset;
  mutable uint32_t storedCount;
};
// A new node holding the name and no array; null when memory runs out.
QdObjectPropertySet *QdObjectPropertySetCreate(QdNameRef name);
void QdObjectPropertySetDestroy(QdObjectPropertySet *set);

// The object's own text attributes, made on first use; fontFlags says which are set.
struct QdObjectFontAttributes {
  QdNameRef name;
  uint16_t style;
  uint16_t size;
};

// The global object-changed flag, raised when a watched object changes.
extern bool gObjectChanged;
// Counts the changes that can make a written object reference name another object: an object
// renamed or given a new id, and a stack's cards added, removed, reordered or put aside. A
// reference resolved once may stand for its object while the count holds.
extern uint64_t gObjectReferenceGeneration;
inline void QdObjectReferencesChanged() {
  ++gObjectReferenceGeneration;
}
// Object handles that the base class reads and drops: the default stack, the object whose
// script raised the last error, the drag-and-drop objects and the owner of a popped-up menu.
extern QdObjectHandle gDefaultStack;
extern QdObjectHandle gErrorObject;
// The object whose script locked the error dialogs: it hears "errorDialog" in their place.
extern QdObjectHandle gErrorDialogObject;
extern QdObjectHandle gDragStartObject;
extern QdObjectHandle gDragSource;
extern QdObjectHandle gDragDestination;
extern QdObjectHandle gPopupMenuOwner;
// The stack shown as the popped-up menu of an object (at most one at a time), how many such
// menus are open, and the mouse position when it opened.
extern QdObjectHandle gPopupMenuStack;
extern uint8_t gPopupMenuDepth;
extern int32_t gPopupClickX, gPopupClickY;

// What an object covers, for the pixel overlap test: kind 1 covers the rectangle `covered`
// exactly; kind 2 has a mask (alpha, premultiplied ARGB) whose pixel (0, 0) lies at the mask
// origin, each mask pixel 1 / scale card units wide; kind 3 is known only by drawing the
// object. `bounds` is the object's rectangle.
struct QdObjectShape {
  uint32_t kind = 3;
  QdRectangle bounds = {0, 0, 0, 0};
  QdRectangle covered = {0, 0, 0, 0};
  int16_t maskX = 0, maskY = 0;
  QdGRaster mask = {};
  float scale = 1;
};

// The virtual operations of saving and loading, visiting, keyboard and mouse input, menus and
// properties are declared with the code that gives them their behaviour.
class QdObject : public QdListNode {
 public:
  QdObject();
  // A copy: id 0, the source's owner while it lives (else the default stack), its own proxy,
  // no parsed script, effective font or native layer, not selected.
  QdObject(const QdObject &source);
  QdObject &operator=(const QdObject &) = delete;
  ~QdObject() override;

  // Class identity.
  virtual QdChunkType getChunkType() const { return kQdChunkTypeNone; }
  virtual const char *getTypeName() const { return "control"; }
  // The object as a control when its class is one, else null.
  virtual QdControl *asControl() { return nullptr; }
  // The object's shape (kind 3, its rectangle, unless its class knows better); what
  // getShape made is released with releaseShape.
  virtual void getShape(QdObjectShape &r_shape) {
    r_shape.kind = 3;
    r_shape.bounds = rect;
  }
  virtual void releaseShape(QdObjectShape &) {}
  // The object as a stack when its class is one, else null: one call, where a chunk type
  // check could be answered by an object that only stands in for a stack.
  virtual QdStack *asStack() { return nullptr; }

  // Opening and closing nest; only the first open and the last close do work. Both return
  // the new open count.
  virtual uint32_t open();
  virtual uint32_t close();

  // Focus and input defaults.
  virtual void takeKeyFocus() {}
  virtual bool focusNext(bool fromTop) { return canTakeFocus(); }
  virtual bool focusPrevious(bool fromBottom) { return canTakeFocus(); }
  virtual void releaseKeyFocus() {}
  // Run when the object's visibility is turned off: it gives up the keyboard focus, and the
  // mouse leaves it when it was over it or over a control inside it.
  virtual void hideCleanup();
  virtual bool takeMouseFocus(QdObject *control);
  virtual void releaseMouseFocus() {}
  // Key messages and the keys the engine gives meaning to; true when the key was handled.
  virtual bool keyDown(QdStringRef text, uint32_t key);
  virtual bool keyUp(QdStringRef text, uint32_t key);
  // Pointer input reaches the base class only for a popped-up menu, which it passes to the
  // menu's stack; without one it is not claimed.
  virtual bool mouseMove(int32_t x, int32_t y);
  virtual bool mouseDown(uint16_t button);
  virtual bool mouseUp(uint16_t button, bool release);
  // Shows the stack as the object's popped-up menu: the pointer is held for the object's
  // window and its input comes to the object meanwhile. False when a menu already shows.
  bool openMenu(QdObject *menuStack);
  // Closes the popped-up menu; nothing without one.
  virtual void closeMenu(bool keepFocus, bool disarm);
  // Sends "dragStart" and records the object as where the drag began.
  virtual void startDrag();
  // The control is this object, or lies inside this group at any depth.
  bool containsControl(QdObject *control);
  virtual bool doubleDown(uint16_t button) { return false; }
  virtual bool doubleUp(uint16_t button) { return false; }
  virtual int32_t getFocusBorderWidth() const { return 0; }

  virtual void setRectangle(const QdRectangle &rectangle) { rect = rectangle; }
  // An object that can no longer be tabbed to loses the keyboard focus state.
  virtual void setTraversalOn(bool on) {
    changeFlag(on, kQdObjectFlagTraversalOn);
    if (!on) state &= ~kQdObjectStateFocused;
  }
  virtual void select() { state |= kQdObjectStateSelected; }
  virtual void deselect() { state &= ~kQdObjectStateSelected; }
  virtual bool deleteObject(bool check) { return true; }
  virtual void paste() {}
  virtual void undo(QdUndoRecord *record) {}
  virtual void freeUndo(QdUndoRecord *record) {}

  // Removes the object from the engine's lists before it is deleted; afterwards every handle
  // to it reads null.
  virtual void removeReferences();
  // The object's stack, borrowed: the owner's answer, else the default stack. The owner chain
  // holds it, so the pointer serves until a handler runs; getStack holds it past that.
  virtual QdObject *findStack();
  QdObjectHandle getStack() { return QdObjectHandle(findStack()); }

  // Offers a message to the object's own handlers, then to its owner with a passing object; an
  // override (stacks, cards, the dispatcher) answers ownHandlersComeFirst and passMessageOn too.
  virtual QdExecStatus handleMessage(QdHandlerType kind, QdNameRef message, QdParameter *parameters,
                                     QdObject *passing);
  // The part of handleMessage after the object's own handlers answered `status`: the rest of
  // the path when it is Pass or NotHandled and a passing object is given, and the error object.
  // Any other status but Error comes back as it is, with nothing done.
  virtual QdExecStatus passMessageOn(QdHandlerType kind, QdNameRef message, QdParameter *parameters,
                                     QdObject *passing, QdExecStatus status);
  // Whether handleMessage would now start with the object's own handlers, doing nothing before
  // them; objects whose place on the path does more answer false when it would.
  virtual bool ownHandlersComeFirst() { return true; }
  // Whether a message offered here now reaches the handlers of `list`, the object's compiled
  // script, before anything else: no behaviour around them, nothing to compile, and nothing
  // the object's place on the path does first. A call from that script to one of its own
  // handlers may then run the handler straight away (handleMessageWithOwnHandler).
  bool offersOwnScriptFirst(const QdHandlerList *list) {
    return list != nullptr && handlers == list && parentScript == nullptr &&
           (handlerFlags & kQdHandlerFlagParseFailed) == 0 && script.get() != nullptr &&
           QdStringGetLength(script.get()) != 0 && parent.isValid() && ownHandlersComeFirst();
  }
  // handleMessage (passing this object) where offersOwnScriptFirst holds and `own` is the
  // handler of that kind and name the script's lookup finds.
  QdExecStatus handleMessageWithOwnHandler(QdHandler *own, QdHandlerType kind, QdNameRef message,
                                           QdParameter *parameters);
  // The part of handleMessageWithOwnHandler before passMessageOn: `own` run by the runner.
  QdExecStatus runOwnScriptHandler(QdHandler *own, QdHandlerRunner &runner);
  // The same with `run()` running the handler. Inline, so a call of a script's own handler
  // runs it in the call's frame.
  template <typename Run>
  QdExecStatus runOwnScriptHandlerWith(Run &&run) {
    // runScriptHandlers without a behaviour, the lookup done, and runHeldHandler with this
    // object as the owner in the same pass: both hold the object for the run, one handle
    // serves.
    if (QdMessageRecursionLimitReached()) [[unlikely]]
      return failAtRecursionLimit();
    bool targetWasLive = gTarget.getHandle().isValid();
    QdObjectHandle self(this);
    scriptDepth += 2;
    QdExecStatus status = run();
    if (self.isValid()) {
      if (status == kQdExecStatusError) [[unlikely]]
        reportHandlerFailed();
      scriptDepth -= 2;
    }
    if (status != kQdExecStatusError && targetWasLive && !gTarget.getHandle().isValid())
      status = kQdExecStatusNormal;
    return status;
  }
  // True when the behaviour is bound, or cannot be.
  virtual bool resolveParentScript() { return true; }

  // Messages along the owner chain (object_message.cpp): the front scripts, the object's own
  // handlers with its behaviours, then the owners.
  QdExecStatus message(QdNameRef name, QdParameter *parameters, bool changeTarget = true,
                       bool keepResult = false, bool sendToDisabled = false);
  // The object's own handlers between its behaviours' before and after handlers. Most objects a
  // message passes have no script and no behaviour: with no text and no list left from an
  // earlier one there is nothing to compile and nothing to run, and the answer comes without a
  // call. The flags are those compiling no text leaves.
  QdExecStatus runOwnHandler(QdHandlerType kind, QdNameRef name, QdParameter *parameters) {
    if (hasNoHandlers()) return kQdExecStatusNotHandled;
    return runScriptHandlers(kind, name, parameters);
  }
  // True when the object has no script text, no behaviour and no list left from an earlier
  // text; the flags are then set as compiling no text leaves them.
  bool hasNoHandlers() {
    if (parentScript != nullptr || handlers != nullptr ||
        (script.get() != nullptr && QdStringGetLength(script.get()) != 0))
      return false;
    if ((handlerFlags & kQdHandlerFlagParseFailed) == 0) handlerFlags = 0;
    return true;
  }
  // Whether a message offered here on its way would run nothing and change nothing, so a path
  // of such objects need not be walked. Objects whose place on the path does more than run
  // their own handlers answer for that too; false is always a safe answer.
  virtual bool hearsNoMessage(QdNameRef name) { return hasNoHandlers(); }
  // Whether no front script is in place and every object from this one up its owners hears no
  // message of that name.
  bool isMessagePathSilent(QdNameRef name);
  // The same for an object that has a script or a behaviour: compiles on demand and runs.
  QdExecStatus runScriptHandlers(QdHandlerType kind, QdNameRef name, QdParameter *parameters);
  QdExecStatus runBehaviorHandlers(QdHandlerType kind, QdNameRef name, QdParameter *parameters);
  QdExecStatus runHandler(QdHandler *handler, QdParameter *parameters);
  // A handler of the behaviour that `use` names, run for this object (null: its own).
  QdExecStatus runBehaviorHandler(QdHandler *handler, QdParameter *parameters,
                                  QdParentScriptUse *use);
  QdExecStatus runBehaviorHandler(QdHandler *handler, QdHandlerRunner &runner,
                                  QdParentScriptUse *use);
  // Runs the handler of the object (owner) or of the behaviour `use` names, with a handle the
  // caller already holds on owner, so a call pays for one handle, not two.
  QdExecStatus runHeldHandler(QdHandler *handler, QdParameter *parameters, QdParentScriptUse *use,
                              QdObject *owner, const QdObjectHandle &ownerHandle);
  QdExecStatus runHeldHandler(QdHandler *handler, QdHandlerRunner &runner, QdParentScriptUse *use,
                              QdObject *owner, const QdObjectHandle &ownerHandle);
  // What a handler run ends with at the recursion limit (error 2, this the error object), and
  // the entry naming this object after a handler of its script failed.
  QdExecStatus failAtRecursionLimit();
  void reportHandlerFailed();
  // Parses the script first when needed; private handlers are found only when asked for.
  QdHandler *findHandler(QdHandlerType kind, QdNameRef name, bool includePrivate = false);
  bool hasHandler(QdHandlerType kind, QdNameRef name) { return findHandler(kind, name) != nullptr; }
  bool parseScript(bool reportErrors, bool force);
  // Whether the object's script or a behaviour of its chain declares one of the special
  // handlers (handler-flag bits).
  bool hasHandlerInChain(uint8_t bits);
  // Sends the message when a script of the chain declares one of the bits; Normal when none
  // does.
  QdExecStatus sendIfHandlerPresent(uint8_t bits, QdNameRef name);
  // Hands the pending script errors to "errorDialog" and clears them.
  void sendErrorDialog();
  // Runs the text as the statements of a temporary handler in the object.
  QdExecStatus doScript(QdStringRef text, QdParameter *parameters, bool clearErrors);

  // Told after the object's effective font changed; containers tell their children.
  virtual void fontsChanged() {}
  // Recomputes the effective font from the owner's (null: resolve it anew); true when it
  // changed or force is set. Containers recompute their children with their own font.
  virtual bool recomputeFonts(QdFont *ownerFont, bool force);
  // Text laid out with ideal (unhinted) metrics: a font the object makes itself is a printer
  // font. Only a stack says so (printing, or scaled to the full screen).
  virtual bool usesScaledFonts() const { return false; }

  // Native layer notifications, forwarded to the layer when there is one.
  virtual void updateNativeLayerTool(uint32_t tool);
  virtual void relayerNativeLayer();
  virtual void updateNativeLayerVisibility(bool visible);
  virtual void updateNativeLayerGeometry();
  virtual void updateNativeLayerViewport(const QdRectangle &viewport);
  virtual void updateNativeLayerTransform();
  virtual void openNativeLayer();
  virtual void closeNativeLayer();
  virtual void attachNativeLayer();
  virtual void detachNativeLayer();

  // With effective, grown on every side by the focus border width.
  virtual QdRectangle getRectangle(bool effective) const;
  // Cards and groups keep children; the base has none.
  virtual void relayerControl(QdObject *control, QdObject *before) {}
  virtual void removeControl(QdObject *control) {}
  virtual void addControl(QdObject *control, QdObject *before) {}
  virtual QdRectangle getNativeLayerRectangle(const QdRectangle &rectangle) const {
    return rectangle;
  }

  // Deferred deletion: parks the object in its deleted-object pool, unless immediate (then the
  // caller destroys it).
  virtual void scheduleDeletion(bool immediate);
  // True when the object has a live owner, runs no handler and owns no menu; otherwise adds
  // execution error 347 with the object's long name and answers false.
  virtual bool isDeletable();
  virtual bool imageChanged(QdObject *image, bool deleted) { return false; }
  virtual uint32_t getMinimumFileVersion() const { return kQdStackFileVersionOldest; }

  // Owner-chain queries.
  QdObject *getOwner() const { return parent.get(); }
  QdObject *getCard(uint32_t cardId);
  void *getStackWindow();
  bool isVisible(bool effective) const;
  bool showsInvisibleObjects();
  bool isSelectable(bool selfOnly) const;
  bool isControl() const { return getChunkType() >= kQdChunkTypeGroup; }

  // Flag helpers; the change variants answer whether anything changed.
  void setFlag(bool on, uint32_t bits) { flags = on ? flags | bits : flags & ~bits; }
  bool changeFlag(bool on, uint32_t bits) { return changeBits(flags, on, bits); }
  bool getFlag(uint32_t bits) const { return (flags & bits) != 0; }
  void setStateFlag(bool on, uint32_t bits) { state = on ? state | bits : state & ~bits; }
  bool changeStateFlag(bool on, uint32_t bits) { return changeBits(state, on, bits); }
  bool getStateFlag(uint32_t bits) const { return (state & bits) != 0; }
  void setExtraFlag(bool on, uint8_t bits);
  bool changeExtraFlag(bool on, uint8_t bits);
  void setReceivesMessages(bool receives) { setStateFlag(!receives, kQdObjectStateNoMessages); }
  void markPropertyChanged(uint32_t propertyId);
  void markChangeKind(uint8_t kinds);

  // Names and simple accessors.
  bool hasName(QdNameRef other) const;
  QdNameRef getName() const { return name.get(); }
  void setNameRef(QdNameRef newName);
  bool setNameFromCString(const char *text);
  QdStringRef getScript() const { return script.get(); }
  // Replaces the script text; handlers compiled from the old text are compiled again from the
  // new one (unless one of them is running).
  void setScriptRef(QdStringRef newScript);
  QdRectangle *getRectangleRef() { return &rect; }
  QdNativeLayer *getNativeLayer() const { return nativeLayer; }
  void *getNativeView() const;
  // Replaces the native layer by one the platform makes for the view (none with null);
  // false, keeping the old layer, when the platform makes none.
  bool setNativeLayerView(void *view);
  // Sets the rectangle and tells the native layer the new geometry.
  void setRectangleAndLayer(const QdRectangle &rectangle) {
    setRectangle(rectangle);
    if (nativeLayer != nullptr) updateNativeLayerGeometry();
  }
  // Adds the rectangle (card coordinates) to the dirty region of the object's stack window.
  void invalidateRect(const QdRectangle &rect);
  // The parent-script record of the behaviour use, or null.
  QdParentScript *getParentScript() const;
  // Binds a behaviour use made from a button id and a stack name; false when it cannot be made.
  bool setParentScriptRef(uint32_t behaviorId, QdNameRef stackName);
  uint32_t getId() const { return id; }
  uint32_t getFlags() const { return flags; }
  uint32_t getState() const { return state; }
  uint32_t getOpenCount() const { return openCount; }
  QdObjectProxy *getProxy() const { return proxy; }
  QdDeletedObjectPool *getDeletionPool() const { return deletionPool; }

  // Custom property sets: a deep copy of the list, and freeing it.
  QdObjectPropertySet *copyPropertySets() const;
  void freePropertySets();

  // Object naming: one of the name forms by property id (part: a card id passed up to the
  // owners). False for any other id or when the text cannot be made.
  bool formatNameProperty(uint32_t propertyId, uint32_t part, QdStringRef *r_string);
  bool formatName(uint32_t propertyId, QdStringRef *r_string) {
    return formatNameProperty(propertyId, 0, r_string);
  }

  // Property access through the class's property table and the custom property sets. The
  // reads and writes report through the context; false when they failed.
  virtual const QdPropertyTable *getPropertyTable() const;
  virtual const QdPropertyTable *getExtraPropertyTable() const;
  virtual bool getProperty(QdExecContext *ctx, uint32_t part, uint32_t property, QdNameRef index,
                           bool effective, QdExecValue *r_value);
  virtual bool setProperty(QdExecContext *ctx, uint32_t part, uint32_t property, QdNameRef index,
                           bool effective, const QdExecValue &value);
  virtual bool getCustomProperty(QdExecContext *ctx, QdNameRef set, QdNameRef name, uint32_t part,
                                 QdExecValue *r_value);
  virtual bool setCustomProperty(QdExecContext *ctx, QdNameRef set, QdNameRef name, uint32_t part,
                                 QdExecValue *value);
  // The names and ids the "properties" property reads for the object's class; null when the
  // class has no such list.
  virtual const QdObjectPropertyList *getPropertiesList() const { return nullptr; }
  // The short name, the long id for a card part and the number among the controls of its type,
  // for the other classes.
  bool getShortName(QdStringRef *r_name) { return formatNameProperty(218, 0, r_name); }
  bool getLongId(uint32_t part, QdStringRef *r_id) { return formatNameProperty(224, part, r_id); }
  uint32_t getNumber(uint32_t part);
  // The virtual setters of the identity properties.
  virtual void setId(QdExecContext *ctx, uint32_t newId);
  virtual void setName(QdExecContext *ctx, QdStringRef newName);

  // One property in a native form, without index; the out value is untouched on failure.
  bool getPropertyAsBool(QdExecContext *ctx, uint32_t part, uint32_t property, bool effective,
                         bool *r_value);
  bool getPropertyAsInt(QdExecContext *ctx, uint32_t part, uint32_t property, bool effective,
                        int32_t *r_value);
  bool getPropertyAsUInt(QdExecContext *ctx, uint32_t part, uint32_t property, bool effective,
                         uint32_t *r_value);
  bool getPropertyAsDouble(QdExecContext *ctx, uint32_t part, uint32_t property, bool effective,
                           double *r_value);
  bool getPropertyAsNumber(QdExecContext *ctx, uint32_t part, uint32_t property, bool effective,
                           QdNumberRef *r_value);
  bool getPropertyAsString(QdExecContext *ctx, uint32_t part, uint32_t property, bool effective,
                           QdStringRef *r_value);
  bool getPropertyAsArray(QdExecContext *ctx, uint32_t part, uint32_t property, bool effective,
                          QdArrayRef *r_value);
  bool getPropertyAsValue(QdExecContext *ctx, uint32_t part, uint32_t property, bool effective,
                          QdValueRef *r_value);
  bool getPropertyAsPoint(QdExecContext *ctx, uint32_t part, uint32_t property, bool effective,
                          QdPoint *r_value);
  void setPropertyToBool(QdExecContext *ctx, uint32_t part, uint32_t property, bool effective,
                         bool value);
  void setPropertyToInt(QdExecContext *ctx, uint32_t part, uint32_t property, bool effective,
                        int32_t value);
  void setPropertyToUInt(QdExecContext *ctx, uint32_t part, uint32_t property, bool effective,
                         uint32_t value);
  void setPropertyToString(QdExecContext *ctx, uint32_t part, uint32_t property, bool effective,
                           QdStringRef value);
  void setPropertyToValue(QdExecContext *ctx, uint32_t part, uint32_t property, bool effective,
                          QdValueRef value);
  void setPropertyToData(QdExecContext *ctx, uint32_t part, uint32_t property, bool effective,
                         QdDataRef value);
  void setPropertyToPoint(QdExecContext *ctx, uint32_t part, uint32_t property, bool effective,
                          QdPoint value);

  // Custom property sets; the first set of the list is current.
  QdNameRef getPropertySetName() const;
  QdObjectPropertySet *findPropertySet(QdNameRef setName, bool emptyMeansCurrent) const;
  bool findOrCreatePropertySet(QdNameRef setName, bool emptyMeansCurrent,
                               QdObjectPropertySet **r_set);
  bool hasNestedCustomArrays() const;
  uint32_t measureNestedPropertySets() const;
  // The stored forms of the sets. From version 7000 on, savePropertySets and loadPropertySets
  // write and read every set. Before, the default set's legacy array is base record field 13,
  // the named sets follow the record, and the nested arrays, which the legacy form cannot
  // hold, go into the extended attributes (flag 0x1). Each returns the I/O status.
  // measureNestedPropertySets counts the bytes saveNestedPropertySets writes before its final
  // u32 0. The readers take mapped from the file: its native keys and names are then in the
  // other platform's character set.
  uint32_t saveDefaultPropertySet(QdFileHandle *stream);
  uint32_t loadDefaultPropertySet(QdFileHandle *stream, bool mapped);
  uint32_t saveNestedPropertySets(QdObjectOutputStream *stream);
  uint32_t loadNestedPropertySets(QdObjectInputStream *stream);
  uint32_t savePropertySets(QdFileHandle *stream, uint32_t version);
  uint32_t loadPropertySets(QdFileHandle *stream, uint32_t version, bool mapped);

  // Colour and pattern slots (0 fore ... 7 focus; drawing also asks for 8-14, which read a
  // base slot). The index is the entry's place in the compact arrays; the add operations fail
  // only when memory runs out.
  bool getColorIndex(uint32_t slot, uint16_t *r_index) const;
  bool addColorEntry(uint32_t slot, uint16_t *r_index);
  void removeColorEntry(uint32_t slot, uint16_t index);
  bool getPatternIndex(uint32_t slot, uint16_t *r_index) const;
  bool addPatternEntry(uint32_t slot, uint16_t *r_index);
  void removePatternEntry(uint32_t slot, uint16_t index);
  // Stores a colour with an optional name (retained) in the slot, removing its pattern.
  bool setColorSlot(uint32_t slot, const QdColor &color, QdStringRef colorName);
  // A whole number (1-135 name built-in patterns and are stored 136 higher) or the empty text
  // (no pattern); anything else raises 359. The slot's colour is removed.
  // The error goes to the execution error list.
  bool setPatternProperty(uint32_t slot, QdStringRef value);
  // Lines 1-8 set slots 0-7; a missing line removes the pattern. Stops at the first failure.
  bool setPatternsProperty(QdStringRef text);
  // Stores a pattern id as given (0 removes the slot's pattern), resolving it while the
  // pattern takes effect, and removes the slot's colour.
  bool setPatternSlot(uint32_t slot, uint32_t patternId);
  // The effective colour as 0xFFRRGGBB.
  uint32_t getEffectivePixel(uint32_t slot) const;
  // True with the effective colour; false with a pattern (and its origin) or, for slots above
  // 14 at the top of the chain, with nothing.
  bool getEffectiveColor(uint32_t slot, bool reversed, bool followOpaque, QdColor *r_color,
                         QdPattern **r_pattern, int16_t *r_x, int16_t *r_y, uint32_t contextKind,
                         const QdObject *themeObject, bool selected) const;
  // 0 inherit, 1 native, 2 legacy: the object's own, else the nearest owner's, else native.
  uint32_t getEffectiveTheme() const;
  virtual uint32_t getThemeControlType() const { return themeClass; }
  virtual uint32_t getThemeControlPart() const { return 0; }
  virtual uint32_t getThemeControlState() const;

  // Text attributes: the effective name (a new reference), size and style, and which of them
  // the chain set explicitly (1 name, 2 style, 4 size).
  uint32_t getFontAttributes(QdNameRef *r_name, uint16_t *r_size, uint16_t *r_style) const;
  // The same, giving the name (a new reference) as the result.
  QdNameRef getFontAttributes(uint16_t *r_size, uint16_t *r_style) const;
  // A new reference.
  QdNameRef copyEffectiveTextFont() const;
  uint16_t getEffectiveTextSize() const;
  uint16_t getEffectiveTextStyle() const;
  uint16_t getEffectiveTextHeight() const;
  // Sets all three own attributes; an empty name or a zero size or style clears its bit.
  bool setFontAttributes(QdNameRef fontName, uint16_t size, uint16_t style);
  // Sets only those that `which` names (1 name, 2 style, 4 size); 0 clears them all.
  bool setFontAttribute(uint32_t which, QdNameRef fontName, uint16_t size, uint16_t style);
  void clearFontAttributes();
  bool hasOwnTextAttributes() const { return (fontFlags & kQdFontFlagsOwnAll) != 0; }
  // The object can share its owner's font: no own attribute and the legacy theme.
  bool inheritsFont() const;
  // Makes the effective font when the object has none: its own from its attributes, else its
  // owner's (resolved for the while); inherited says a descendant asks. False when none.
  bool resolveFont(bool inherited = false);
  void releaseFont();
  // A new reference to the effective font, resolved for the while when the object has none;
  // null when none can be had.
  QdFont *getFontCopy();
  // The effective font, borrowed; null while the object has none.
  QdFont *getFont() const { return font; }
  // The ascent and descent of the effective font, resolved for the while when the object has
  // none; false when none can be had.
  bool getFontMetrics(float *r_ascent, float *r_descent);

  // The object visitor: options bit 0x1 visits the children, bit 0x2 visits the object after
  // them. False when a callback stopped the walk. Cards override it to keep to one card.
  virtual bool visit(uint32_t options, uint32_t part, QdObjectVisitor *visitor);
  virtual bool acceptVisitor(QdObjectVisitor *visitor);
  virtual bool visitChildren(uint32_t options, uint32_t part, QdObjectVisitor *visitor) {
    return true;
  }
  // The lowest stack-file version that can hold the object and everything inside it.
  uint32_t computeMinimumFileVersion();

  // Deleted-object pools.
  void joinCurrentPool();
  void leavePool();
  void moveToDeletionPool();
  // Around one message: a deletion meanwhile holds the object out of every pool, so no wait
  // nested in the handler can destroy the object whose handler runs. The object stays a
  // member of its own pool throughout; detaching answers that pool (null when not detached).
  QdDeletedObjectPool *detachFromPool();
  void restorePool(QdDeletedObjectPool *pool);
  // The end of the message that detached an object its handling deleted: the object, still
  // held, waits in a pool as any deleted object does. Nothing when the object is not held.
  static void parkAfterMessage(QdObject *object);

  // The fields are open to the engine's classes and readers: cards, groups and stacks place
  // children, the stack file reader and the property setters fill them in.
  uint32_t id = 0;
  QdObjectHandle parent;
  QdAutoRef<QdNameRef> name;
  uint32_t flags = kQdObjectFlagsDefault;
  QdRectangle rect = {0, 0, 0, 0};
  QdColor *colors = nullptr;
  QdStringRef *colorNames = nullptr;
  QdAutoRef<QdStringRef> script;
  QdObjectPattern *patterns = nullptr;
  QdHandlerList *handlers = nullptr;
  QdObjectPropertySet *propertySets = nullptr;
  uint32_t state = 0;
  int32_t scriptDepth = 0;
  uint16_t textHeight = 0;
  uint16_t colorPatternMask = 0;
  uint16_t colorCount = 0;
  uint16_t patternCount = 0;
  uint16_t altId = 0;
  uint8_t handlerFlags = 0;
  uint8_t borderWidth = 2;
  int8_t shadowOffset = 4;
  uint8_t ink = 3;
  uint8_t extraFlags = 0;
  uint8_t opacity = 100;
  uint8_t fontFlags = 0;
  uint8_t watchFlags = 0;
  uint8_t miscFlags = 0;
  uint32_t theme = 0;
  uint32_t themeClass = 0;
  QdAutoRef<QdStringRef> tooltip;
  QdParentScriptUse *parentScript = nullptr;
  QdObjectProxy *proxy = nullptr;
  uint32_t openCount = 0;
  QdFont *font = nullptr;
  QdObjectFontAttributes *fontAttributes = nullptr;
  QdDeletedObjectPool *deletionPool = nullptr;
  QdNativeLayer *nativeLayer = nullptr;

 protected:
  // Copies the own font record for the attributes that fontFlags names.
  void copyFontAttributes(const QdObject &source);
  void freeFontAttributes();

 private:
  static bool changeBits(uint32_t &word, bool on, uint32_t bits);
  bool canTakeFocus();
  void copyColorsAndPatterns(const QdObject &source);
  void freeColorsAndPatterns();
  void releasePatterns();
  void freeHandlers();
};

// The handle operations that read the object's proxy, inline where the class is known.
inline QdObjectHandle::QdObjectHandle(QdObject *object) {
  // A new handle holds nothing yet, so it only takes the proxy: no release, no comparison.
  QdObjectProxy *wanted = object != nullptr ? object->getProxy() : nullptr;
  if (wanted != nullptr) {
    proxy_ = wanted;
    retain();
  }
}

inline void QdObjectHandle::assign(QdObject *object) {
  QdObjectProxy *wanted = object != nullptr ? object->getProxy() : nullptr;
  if (wanted == nullptr) wanted = &gQdNullObjectProxy;
  if (wanted == proxy_) return;
  release();
  proxy_ = wanted;
  retain();
}
