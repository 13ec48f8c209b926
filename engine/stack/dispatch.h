// The dispatcher: the one object at the root of the object tree. It owns the main stacks (so
// every owner chain ends at it), answers the default text and colour properties at the end of
// an owner chain, ends the message path after the stacks in use and the back scripts, and
// reads, registers and finds stacks by name.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/object/object.h"
#include "engine/script/script.h"
#include "engine/stack/stack_object.h"

// Bit of the dispatcher's persistent flags that allows editing.
constexpr uint32_t kQdDispatchFlagEditingAllowed = 0x4000;

class QdDispatch : public QdObject {
 public:
  QdDispatch();
  // Deletes every main stack, the last one first.
  ~QdDispatch() override;
  QdDispatch(const QdDispatch &) = delete;

  const char *getTypeName() const override { return "dispatch"; }
  const QdPropertyTable *getPropertyTable() const override;
  // Nothing hears at the end of the path when no stack is in use, no back script is in place,
  // the last stop cannot answer the name, nothing is told whether a message was handled and the
  // recursion limit is not reached.
  bool hearsNoMessage(QdNameRef name) override;
  // The end of the message path: the stacks in use, newest first, then the back scripts.
  QdExecStatus handleMessage(QdHandlerType kind, QdNameRef message, QdParameter *parameters,
                             QdObject *passing) override;
  bool ownHandlersComeFirst() override { return false; }
  // Every main stack recomputes its fonts from the dispatcher's.
  bool recomputeFonts(QdFont *ownerFont, bool force) override;

  // The platform font table the engine's fonts are bound to: the record of a key, made when
  // missing (null while no table is installed).
  QdPlatformFont *lookupPlatformFont(QdNameRef name, uint16_t size, uint16_t style, bool printer);
  // The record of the engine's default font: the dispatcher's own text font, size and style on
  // the screen.
  QdPlatformFont *getDefaultPlatformFont();
  // Frees the printer records; the fonts bound to them get fresh ones.
  void clearPrinterFonts();

  // Editing is allowed when forced, without a user interface, or by the dispatcher's own
  // persistent flag.
  bool isEditingAllowed(bool force) const {
    return force || gNoUserInterface || (flags & kQdDispatchFlagEditingAllowed) != 0;
  }

  // Main stacks, in the order they were added. Adding makes the dispatcher the stack's owner
  // when it has none.
  void addStack(QdStack *stack);
  QdStack *removeStack(QdStack *stack);
  QdStack *getStacks() const { return stacks_; }
  bool hasStack(const QdStack *stack) const;
  // Engine-made stacks (start-up, pop-up widget, player controls), kept apart from the user's.
  void addPanelStack(QdStack *stack);
  void removePanelStack(QdStack *stack);
  bool isPanelStack(const QdStack *stack) const;
  // The stacks built as button menus (item menus and lists), which are no main stacks.
  void addMenuStack(QdStack *stack);
  void removeMenuStack(QdStack *stack);
  bool isMenuStack(const QdStack *stack) const;
  // The short name of every main stack, one a line (the mainStacks function).
  bool getMainStackNames(QdStringRef *r_names) const;
  // Before the display builds its standard cursors again: every stack, substacks too, drops a
  // standard cursor its window holds, so its next cursor is set afresh.
  void forgetCursors();

  // The main stack or substack of that name, then the stack files the main stacks list, then
  // the stack-file search for the name as it is, then for a file name made from it with ".qd"
  // and ".quv". The requester's file gives the first folder searched (the default stack's
  // when null).
  QdStack *findStackByName(QdNameRef stackName, QdObject *requester = nullptr);
  // The first stack the stackFiles of a main stack name with that name, loaded.
  QdStack *findStackInStackFiles(QdNameRef stackName);
  // Finds a stack file along the search path and loads it: a full path as it is, else its
  // last component in each search folder in turn. Error when none loaded (r_message says why
  // when a file was found but did not load).
  QdIoStatus locateStackFile(QdStringRef name, QdObject *requester, QdStack **r_stack,
                             QdStringRef *r_message);
  // Opens the regular file at the path and loads it with the origin.
  QdIoStatus loadStackFromPath(QdStringRef path, QdStackOrigin origin, QdStack **r_stack,
                               QdStringRef *r_message);
  // The main stack or substack of that name among the loaded stacks only.
  QdStack *findLoadedStackByName(QdNameRef stackName) const;
  // The first main stack holding a stack (itself or a substack) with that id, its own or its
  // alternative one.
  QdStack *findStackById(uint32_t stackId) const;
  // The first object of the type with that id in a main stack's family.
  QdObject *findObjectById(QdChunkType type, uint32_t objectId) const;
  // The first object of the type with that name (or number) in a main stack's family. Names
  // are looked up among the loaded objects only: a name holding ':' is never fetched here.
  QdObject *findImageByName(QdChunkType type, QdStringRef objectName) const;

  // Saves a script-only stack as a script file, any other in the version (0xFFFFFFFF: the
  // newest); a version above 7000 becomes 7000 when everything in the stack can be written in
  // it, so older engines read the file.
  QdIoStatus saveStackAs(QdStack *stack, QdStringRef path, uint32_t version,
                         QdStringRef *r_message);

  // Reading stack files. Each gives a stack whose owner is the given parent, else the first
  // main stack, else the dispatcher; none of them registers it.
  // A binary stack file: Normal with a stack, Normal without one when the stream holds no
  // binary stack, Error with r_message.
  QdIoStatus readStack(QdStringRef fileName, QdFileHandle *stream, QdObject *parent,
                       QdStack **r_stack, QdStringRef *r_message);
  // The stream's bytes as a script-only stack, hidden: Normal with or without a stack, Error
  // when the bytes cannot be read.
  QdIoStatus readScriptOnlyStack(QdStringRef fileName, QdFileHandle *stream, QdObject *parent,
                                 QdStack **r_stack);
  // The project's main stack: read with the program's path as file name and made the only main
  // stack (any earlier ones are deleted first). False with r_message.
  bool readMainStack(QdFileHandle *stream, QdStack **r_stack, QdStringRef *r_message);
  bool readMainScriptOnlyStack(QdFileHandle *stream, QdStack **r_stack, QdStringRef *r_message);
  // Reads a stack of either kind from the open stream and registers it; Error with the message.
  // A new stack gets the origin; a stack of a name already loaded gives way to the loaded one.
  QdIoStatus loadStackFromFile(QdStringRef path, QdFileHandle *stream, QdStack **r_stack,
                               QdStringRef *r_message, QdStackOrigin origin = kQdStackOriginData);
  // Adds a stack just read to the main stacks. When one of the same name is loaded already,
  // the new one is deleted and x_stack becomes the loaded one.
  void addLoadedStack(QdStringRef path, QdStack **x_stack);
  // Resolves again the behaviours of the main stacks that were loaded while some behaviour
  // they name was missing.
  void resolvePendingBehaviors();
  // Deletes a stack that was never opened (a failed load), with messages locked; one of the
  // main stacks is unlinked first. The default stack moves to the first main stack. With
  // substacks, each substack is closed and deleted first, then the stack is closed.
  void destroyStack(QdStack *stack, bool withSubstacks = false);
  // Sends "startUp" to the default stack's current card while the stack is marked as
  // starting; the default stack.
  QdObject *startUp();

  // The library mapping: library name (caseless) to path. A look-up gives the borrowed path of
  // a name whose mapping is not empty.
  bool lookupLibraryMapping(QdStringRef name, QdStringRef *r_path) const;
  bool hasLibraryMapping(QdStringRef name) const { return lookupLibraryMapping(name, nullptr); }
  // Maps the name to the path, or removes its mapping when the path is empty. False, storing
  // nothing, for a path outside the folders libraries may come from or when memory runs out.
  bool storeLibraryMapping(QdNameRef name, QdStringRef path);

  // Input from the windows (dispatch_input.cpp): each entry point finds the stack the window
  // shows and hands it the event; while a menu is popped up, pointer and key input goes to the
  // menu's object instead. Windows without a stack are ignored.
  QdStack *findStackByWindow(uint32_t window) const;
  // The window changed its size or place: an update is asked for (a script's screen lock
  // stays as it is) and, when the screen is unlocked, runs at once.
  void windowReshaped(uint32_t window);
  void windowCloseRequest(uint32_t window);
  void windowFocused(uint32_t window);
  void windowUnfocused(uint32_t window);
  bool windowKeyDown(uint32_t window, QdStringRef text, uint32_t key);
  void windowKeyUp(uint32_t window, QdStringRef text, uint32_t key);
  void windowMouseMove(uint32_t window, int32_t x, int32_t y);
  void windowMouseDown(uint32_t window, uint16_t button);
  void windowMouseUp(uint32_t window, uint16_t button, bool release);
  void windowDoubleDown(uint32_t window, uint16_t button);
  void windowDoubleUp(uint32_t window, uint16_t button);
  // The same pointer paths for a stack rather than a window (the click command).
  void mouseMoveInStack(QdStack *stack, int32_t x, int32_t y);
  void mouseDownInStack(QdStack *stack, uint16_t button);
  void mouseUpInStack(QdStack *stack, uint16_t button, bool release);
  bool keyDownInStack(QdStack *stack, QdStringRef text, uint32_t key);

  // Drag and drop (dispatch_drag.cpp). A drag from one of the engine's windows runs inside
  // windowStartDrag; the drag-over entry points serve it and drags from elsewhere alike.
  void windowStartDrag(uint32_t window);
  void dragEnter(uint32_t window);
  // The action the pointer's position allows, 0 for none.
  uint32_t dragMove(uint32_t window, int32_t x, int32_t y);
  void dragLeave(uint32_t window);
  uint32_t drop(uint32_t window);
  // Ends a drag: with endOnly only "dragEnd" to the source, else the drop is taken first.
  void completeDrop(bool endOnly);
  bool isDragSourceActive() const { return dragSourceActive; }
  bool isDragging() const { return dragging; }
  // Pastes the clipboard into the active field, the edited image or, under the pointer tool
  // (or forced), onto the default stack's current card; the last object pasted is given. It
  // reads no state of the dispatcher's, so a script may paste before one exists.
  static bool pasteFromClipboard(QdObject **r_pasted, bool force);

  // The object of the popped-up menu, which takes pointer and key input meanwhile.
  QdObjectHandle menuObject;
  // Records the object whose menu is up (its card forgets the press that opened it), and
  // forgets it; closeMenu closes that object's menu.
  void setMenuObject(QdObject *object);
  void clearMenuObject() { menuObject.reset(); }
  void closeMenu();
  bool altKeyDown = false;
  bool dragSourceActive = false;
  bool dragging = false;
  bool dropDone = false;

  void setProgramPath(QdStringRef path) { programPath_ = QdAutoRef<QdStringRef>::Retained(path); }
  QdStringRef getProgramPath() const { return programPath_.get(); }

 private:
  // Makes the stack the only main stack, deleting any earlier ones.
  void replaceStacks(QdStack *stack);

  QdStack *stacks_ = nullptr;  // ring, owned
  std::vector<QdObjectHandle> panelStacks_;
  std::vector<QdObjectHandle> menuStacks_;
  QdAutoRef<QdStringRef> programPath_;
  QdAutoRef<QdArrayRef> libraryMapping_;  // mutable, by caseless name
};

// The dispatcher, from engine start-up to shutdown; null before and after.
extern QdDispatch *gDispatch;
// Set whenever the list of main stacks changes.
extern bool gStackListChanged;
// When set, the end of the message path tells the target whether a message that was not
// passed on was handled ("messageHandled") or not ("messageNotHandled").
extern bool gNotifyMessageHandled;
// Sends "messageHandled" or "messageNotHandled" to the target with the handler kind's name and
// the message name, leaving the result as it was.
void QdDispatchNotifyMessageHandled(QdObject *target, QdHandlerType kind, QdNameRef name,
                                    bool handled);
// The stacks "start using" made libraries, the newest last.
extern std::vector<QdObjectHandle> gStacksInUse;
// The last stop of the message path, after the back scripts, for handlers outside the engine's
// scripts (the extension layer installs it at start-up); NotHandled passes the message on.
using QdDispatchLastStop = QdExecStatus (*)(QdHandlerType kind, QdNameRef name,
                                            QdParameter *parameters);
extern QdDispatchLastStop gDispatchLastStop;
// Whether the last stop may answer a message of the name; with none, a set last stop may answer
// every name.
using QdDispatchLastStopAnswers = bool (*)(QdNameRef name);
extern QdDispatchLastStopAnswers gDispatchLastStopAnswers;
// The folders a stack named without a full path is looked for in, in order: the folder of the
// requester's stack file, the program's folder, then each absolute folder of "QdPATH".
bool QdDispatchCopySearchFolders(QdObject *requester, QdStringRef programPath,
                                 QdProperListRef *r_folders);

// Creates the dispatcher for the program at the path (its own file: the file name of the
// project's main stack; null when unknown), or gives the existing one that path. Destroying
// deletes it with its stacks and empties the stacks in use.
void QdDispatchCreate(QdStringRef programPath);
void QdDispatchDestroy();

// The engine's side of a drag: where it started (kept for the whole drag) and where it will
// drop, the action the scripts chose, the actions the source allows (reset to copy at each
// press), the image control shown while dragging with the pointer's place in it, and the
// field and character a drop landed on. The dragged data itself is the drag board's.
extern QdObjectHandle gDragSourceSnapshot;
extern QdObjectHandle gDropField;
extern uint32_t gDragAction;
extern uint32_t gAllowableDragActions;
extern uint32_t gDragImage;
extern QdPoint gDragImageOffset;
extern uint32_t gDropCharIndex;
// The action that moves the dragged text.
constexpr uint32_t kQdDragActionMove = 1;
constexpr uint32_t kQdDragActionCopy = 2;

// Run-time state bits of a field in a text drag: it shows where the text would drop, and it is
// the source of the dragged text.
enum : uint32_t {
  kQdFieldStateDropPosition = 0x100000,
  kQdFieldStateDragSource = 0x200000,
};

// What a drop of text asks of fields, which the fields library answers; until it installs its
// own no field takes text.
class QdFieldDropServices {
 public:
  virtual ~QdFieldDropServices() = default;
  // The character position under the pointer.
  virtual uint32_t locateCharAtPointer(QdObject *field) { return 0; }
  virtual void getSelection(QdObject *field, uint32_t *r_start, uint32_t *r_end) {
    *r_start = *r_end = 0;
  }
  // Moves the selected text to the position; inserts text there, selecting it; deletes a
  // range.
  virtual void moveSelection(QdObject *field, uint32_t position) {}
  virtual void insertText(QdObject *field, uint32_t position, QdStringRef text) {}
  virtual void deleteRange(QdObject *field, uint32_t start, uint32_t end) {}
  // The field redraws after its drop marks changed.
  virtual void update(QdObject *field) {}
};
extern QdFieldDropServices *gFieldDropServices;
// Runs the drag loop of the display for a drag from the engine's window with the drag board's
// data: the action the drop took (0 none). The image is the id of the image control shown
// while dragging (0 for none) and the offset the pointer's place in it. The display installs
// its own; without one nothing is dropped.
extern uint32_t (*gDoDragDrop)(uint32_t window, uint32_t allowedActions, uint32_t image,
                               QdPoint imageOffset);

// Bit of QdStack::stackFlags while "startUp" is sent.
constexpr uint32_t kQdStackStateStartingUp = 0x4000000;
