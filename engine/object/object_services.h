// What the object model asks of the subsystems above it: the stacks and the dispatcher, the
// script machinery, the screen and its pending messages, patterns, the platform's native
// layers and sockets. Each library above installs its own implementation at start-up
// by setting the global pointer; until then the defaults answer as a headless engine with no
// stacks, scripts, screen or sockets yet.
#pragma once

#include <stdint.h>

#include "engine/object/exec_status.h"
#include "foundation/api/base.h"
#include "graphics/graphics.h"

class QdFont;
class QdHandler;
class QdHandlerList;
class QdLayerTiles;
class QdNativeLayer;
class QdObject;
class QdObjectVisitor;
class QdParameter;
class QdParentScript;
class QdParentScriptUse;
class QdPattern;
class QdVariable;

// The stacks, cards, groups, the dispatcher and its selection and undo lists.
class QdStackServices {
 public:
  virtual ~QdStackServices() = default;
  // The next object id of the stack.
  virtual uint32_t allocateObjectId(QdObject *stack) { return 0; }
  // The card of the stack with that id; the current card for 0.
  virtual QdObject *findCard(QdObject *stack, uint32_t cardId) { return nullptr; }
  // The stack's window, null when the stack is closed or hidden.
  virtual void *getWindow(QdObject *stack) { return nullptr; }
  virtual bool showsInvisibleObjects(QdObject *stack) { return false; }
  // Card and background addressing of imported stacks.
  virtual bool getHcAddressing(QdObject *stack) { return false; }
  // The stack's file name, borrowed; null or empty when it has none.
  virtual QdStringRef getFileName(QdObject *stack) { return nullptr; }
  // The stack is one of the dispatcher's main stacks.
  virtual bool isMainStack(QdObject *stack) { return false; }
  // How many lines of the file the object's script came from stand before the script's first
  // line (the header line of a script-only stack), so reports can name the file's line.
  virtual uint16_t getScriptLineShift(QdObject *object) { return 0; }
  virtual void uncacheObject(QdObject *stack, QdObject *object) {}
  // The tool that applies to the object in its stack (1 browse).
  virtual uint32_t getEffectiveTool(QdObject *stack, QdObject *object) { return 1; }
  // The tool that applies to the object in the stack its owners lead to (browse without one):
  // by default getEffectiveTool with that stack; the stacks answer without the owner walk
  // where the tool is the same in every stack.
  virtual uint32_t getObjectTool(QdObject *object);
  // The viewport a group gives the native layers of its children.
  virtual QdRectangle getGroupViewport(QdObject *group) { return {-32768, -32768, 65535, 65535}; }
  // The object the dispatcher holds as the owner of a popped-up menu.
  virtual bool isMenuObject(QdObject *object) { return false; }
  // An object's popped-up menu (the base class's, shown by QdObject::openMenu): begin holds
  // the pointer for the owner's window and makes the dispatcher route input to the owner; end
  // lets both go and closes the menu stack (submenus first). The input operations pass the
  // owner's pointer and keys into the menu stack; true when the menu took them.
  virtual void beginPopupMenu(QdObject *owner) {}
  // The pointer in the coordinates of the stack under it.
  virtual void getMousePosition(int32_t *r_x, int32_t *r_y) { *r_x = *r_y = 0; }
  virtual void endPopupMenu(QdObject *owner, QdObject *menu, bool keepFocus) {}
  virtual bool popupMenuMove(QdObject *owner, QdObject *menu, int32_t x, int32_t y) {
    return false;
  }
  virtual bool popupMenuDown(QdObject *owner, QdObject *menu, uint16_t button) { return false; }
  virtual bool popupMenuUp(QdObject *owner, QdObject *menu, uint16_t button) { return false; }
  virtual bool popupMenuKey(QdObject *owner, QdObject *menu, QdStringRef text, uint32_t key) {
    return false;
  }
  virtual void addToSelection(QdObject *object) {}
  virtual void removeFromSelection(QdObject *object) {}
  virtual void removeUndoEntry(QdObject *object) {}
  // Takes a control being deleted out of its owner: out of its card's object list and its
  // stack's controls, or out of its group; false when the card has no entry for it.
  virtual bool removeControlFromOwner(QdObject *control) { return true; }
  // Puts back a control whose deletion is undone: into its stack's controls and onto its
  // owning card at the layer it had, selected without a message; false when it has no card
  // to go back to.
  virtual bool restoreControl(QdObject *control, uint32_t layer) { return false; }
  // Places a new control: appended to its owning group, else to its stack's controls and to
  // the card with that id (0: the stack's current card); a group's children get ids.
  virtual void placeControl(QdObject *control, uint32_t cardId) {}
  // The object's use of a behaviour: made from a button id and a stack name, cloned for a copy,
  // destroyed with the object; the record it refers to (null until resolved).
  virtual QdParentScriptUse *createParentScriptUse(QdObject *object, uint32_t behaviorId,
                                                   QdNameRef stackName) {
    return nullptr;
  }
  virtual QdParentScript *getParentScript(QdParentScriptUse *use) { return nullptr; }
  virtual QdParentScriptUse *cloneParentScriptUse(QdParentScriptUse *use, QdObject *object) {
    return nullptr;
  }
  virtual void destroyParentScriptUse(QdParentScriptUse *use) {}
  virtual void unbindParentScriptObject(QdObject *object) {}
  // Offers the key with the modifiers to the open stacks' accelerators; true when one took it.
  virtual bool handleAccelerator(uint32_t key, uint32_t modifiers) { return false; }
  // A drag-and-drop operation is in progress.
  virtual bool isDragging() { return false; }
  // Editing controls in the pointer tool: the text selection a press ends, whether a mouse
  // button is still held, and the selection and undo steps of a press, drag and release.
  virtual void releaseActiveField(QdObject *stack) {}
  virtual bool isMouseButtonHeld() { return false; }
  // Selects the pressed control (beside the others with extend); false when the press took
  // it out of the selection instead.
  virtual bool selectForEditing(QdObject *control, bool extend, bool onHandle) { return true; }
  virtual void startSelectionDrag(int16_t x, int16_t y, bool duplicate) {}
  virtual void dragSelectionTo(int16_t x, int16_t y) {}
  // True when the drag moved something, which is then recorded for undo.
  virtual bool finishSelectionDrag() { return false; }
  // Makes the resize of the control, from the rectangle before, the one thing undo reverses.
  virtual void recordResize(QdObject *control, const QdRectangle &before) {}
  virtual void pasteControl(QdObject *control) {}
  // The object a behaviour use names, null while unresolved.
  virtual QdObject *getBehaviorObject(QdParentScriptUse *use) { return nullptr; }
  // The use of the behaviour's own behaviour made for the same object, null at the chain's end.
  virtual QdParentScriptUse *getChainedUse(QdParentScriptUse *use) { return nullptr; }
  // The using object's own copy of script local `index` of the behaviour script, made on first
  // use; null when there is none. Without a stack library no behaviour runs, so none exists.
  virtual QdVariable *getBehaviorScriptLocal(QdParentScriptUse *use, uint16_t index) {
    return nullptr;
  }
  // After the behaviour object's script was compiled again: every user renumbers its copies by
  // `map` (old index to new, 0xFFFF for a dropped one) and makes the new ones from `list`.
  virtual void remapBehaviorScriptLocals(QdObject *behavior, const uint16_t *map, uint32_t count,
                                         QdHandlerList *list) {}
  // Every user of the behaviour object drops its copies; they are made again on next use.
  virtual void dropBehaviorScriptLocals(QdObject *behavior) {}
  // The stack's tile cache, null when it has none (no window, or no compositor).
  virtual QdLayerTiles *getLayerTiles(QdObject *stack) { return nullptr; }
  // Adds the card rectangle to the stack window's dirty region; nothing without a window.
  virtual void invalidateRect(QdObject *stack, const QdRectangle &rect) {}
  // Dirties the selection handles of the control on the card.
  virtual void invalidateSelection(QdObject *card, QdObject *control) {}
  // Visits each substack of the stack with the options, in order, stopping at the first false.
  virtual bool visitSubstacks(QdObject *stack, uint32_t options, QdObjectVisitor *visitor) {
    return true;
  }
};

// How the object model runs a handler it holds for an object (with a behaviour use, the
// behaviour's handler): the script services' run with the message's parameter chain, or the run
// of a script's call that binds the arguments it evaluated itself.
class QdHandlerRunner {
 public:
  virtual QdExecStatus run(QdObject *object, QdHandler *handler, QdParentScriptUse *use) = 0;

 protected:
  ~QdHandlerRunner() = default;
};

// The parsed scripts, the inserted front and back scripts, the debugger and the error lists.
class QdScriptServices {
 public:
  virtual ~QdScriptServices() = default;
  virtual void freeHandlerList(QdHandlerList *handlers) {}
  // A handler of the list runs, so it must not be freed.
  virtual bool isHandlerListInUse(QdHandlerList *handlers) { return false; }
  // Marks the object's entries of the front and back scripts as removed.
  virtual void markInsertedScriptsRemoved(QdObject *object) {}
  virtual void clearBreakpoints(QdObject *object) {}
  // Adds an entry to the execution error list (the hint may be null).
  virtual void addExecError(uint16_t code, QdValueRef hint) {}

  // Messages: compiling an object's script into its handler list (made when null, freed by
  // the caller on failure), finding a handler of a kind and name, running one for an object
  // (with the behaviour object whose script holds it, or null), and what an error reaching
  // the sender does. Without the script machinery nothing compiles and nothing is handled.
  virtual bool compileScript(QdObject *object, QdStringRef script, QdHandlerList *&x_list) {
    return false;
  }
  virtual QdHandler *findHandler(QdHandlerList *list, QdHandlerType kind, QdNameRef name,
                                 bool includePrivate) {
    return nullptr;
  }
  // The handler-flag bits the list's special handlers give.
  virtual uint8_t getHandlerFlags(QdHandlerList *list) { return 0; }
  // With a behaviour use, the handler is the behaviour's and runs with the object's own copies
  // of its script locals.
  virtual QdExecStatus runHandler(QdObject *object, QdHandler *handler, QdParameter *parameters,
                                  QdParentScriptUse *use) {
    return kQdExecStatusNotHandled;
  }
  virtual QdExecStatus doScript(QdObject *object, QdStringRef text, QdParameter *parameters,
                                bool clearErrors) {
    return kQdExecStatusError;
  }
  // Reports a failed message unless errors are locked or a try catches them; true when the
  // error stands reported.
  virtual void reportMessageError(QdObject *object, bool keepResult) {}
  // Sends "errorDialog" with the pending error texts and clears them.
  virtual void sendErrorDialog(QdObject *object) {}
  virtual void clearResult() {}
  // Tells the object that its script does not compile ("scriptParsingError" with the parse
  // errors), and empties the parse error list.
  virtual void reportParseFailure(QdObject *object) {}
};

// The screen: pending messages and mouse capture.
class QdScreenServices {
 public:
  virtual ~QdScreenServices() = default;
  // Cancels the object's pending messages (every one when message is null).
  virtual void cancelPendingMessage(QdObject *object, QdNameRef message, QdParameter *parameter) {}
  // Schedules "idle" for the object after the idle rate.
  virtual void scheduleIdle(QdObject *object) {}
  // Sends the message to the object after the delay in milliseconds.
  virtual void scheduleMessage(QdObject *object, QdNameRef message, uint32_t delay) {}
  // Whether a user could see a dialog: the engine runs with a user interface on a display.
  virtual bool showsDialogs() { return false; }
  // Sends the message with the two values as its parameters once the event loop next runs.
  virtual void delayMessage(QdObject *object, QdNameRef message, QdValueRef first,
                            QdValueRef second) {}
};

// Fill patterns made from image objects, shared and counted.
class QdRenderServices {
 public:
  virtual ~QdRenderServices() = default;
  virtual QdPattern *acquirePattern(uint32_t patternId, QdObject *object) { return nullptr; }
  virtual void releasePattern(QdPattern *pattern) {}
};

// The platform's native child views.
class QdPlatformServices {
 public:
  virtual ~QdPlatformServices() = default;
  // A layer for the view over the object; null when the platform makes none.
  virtual QdNativeLayer *createNativeLayer(QdObject *object, void *view) { return nullptr; }
};

// Sockets and other system services.
class QdSystemServices {
 public:
  virtual ~QdSystemServices() = default;
  // Closes the sockets the object owns and those whose owner is gone.
  virtual void closeSocketsForObject(QdObject *object) {}
};

// Never null: each points at the headless default until a library installs its own.
extern QdStackServices *gStackServices;
extern QdScriptServices *gScriptServices;
extern QdScreenServices *gScreenServices;
extern QdRenderServices *gRenderServices;
extern QdPlatformServices *gPlatformServices;
extern QdSystemServices *gSystemServices;

// Puts every service back to its headless default (engine shutdown, tests).
void QdObjectServicesReset();
