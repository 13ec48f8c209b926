// The dispatcher: the one object at the root of the object tree. It owns the main stacks (so
// every owner chain ends at it), answers the default text and colour properties at the end of
// an owner chain, ends the message path after the stacks in use and the back scripts, and
// reads, registers and finds stacks by name.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/object/object.h"
#include "engine/stack/stack_object.h"

class QdDispatch : public QdObject {
 public:
  QdDispatch();
  // Deletes every main stack, the last one first.
  ~QdDispatch() override;
  QdDispatch(const QdDispatch &) = delete;

  const char *getTypeName() const override { return "dispatch"; }
  const QdPropertyTable *getPropertyTable() const override;
  // The end of the message path: the stacks in use, newest first, then the back scripts.
  QdExecStatus handleMessage(QdHandlerType kind, QdNameRef message, QdParameter *parameters,
                             QdObject *passing) override;

  // Main stacks, in the order they were added. Adding makes the dispatcher the stack's owner
  // when it has none.
  void addStack(QdStack *stack);
  QdStack *removeStack(QdStack *stack);
  QdStack *getStacks() const { return stacks_; }
  bool hasStack(const QdStack *stack) const;
  // The short name of every main stack, one a line (the mainStacks function).
  bool getMainStackNames(QdStringRef *r_names) const;

  // The main stack or substack of that name, then the stack files the main stacks list, then
  // the stack-file search.
  QdStack *findStackByName(QdNameRef stackName);
  // The main stack or substack of that name among the loaded stacks only.
  QdStack *findLoadedStackByName(QdNameRef stackName) const;
  // The first main stack holding a stack (itself or a substack) with that id.
  QdStack *findStackById(uint32_t stackId) const;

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
  QdIoStatus loadStackFromFile(QdStringRef path, QdFileHandle *stream, QdStack **r_stack,
                               QdStringRef *r_message);
  // Adds a stack just read to the main stacks. When one of the same name is loaded already,
  // the new one is deleted and x_stack becomes the loaded one.
  void addLoadedStack(QdStringRef path, QdStack **x_stack);
  // Resolves again the behaviours of the main stacks that were loaded while some behaviour
  // they name was missing.
  void resolvePendingBehaviors();
  // Deletes a stack that was never opened (a failed load), with messages locked; one of the
  // main stacks is unlinked first. The default stack moves to the first main stack.
  void destroyStack(QdStack *stack);
  // Sends "startUp" to the default stack's current card while the stack is marked as
  // starting; the default stack.
  QdObject *startUp();

  void setProgramPath(QdStringRef path) { programPath_ = QdAutoRef<QdStringRef>::Retained(path); }
  QdStringRef getProgramPath() const { return programPath_.get(); }

 private:
  // Makes the stack the only main stack, deleting any earlier ones.
  void replaceStacks(QdStack *stack);

  QdStack *stacks_ = nullptr;  // ring, owned
  QdAutoRef<QdStringRef> programPath_;
};

// The dispatcher, from engine start-up to shutdown; null before and after.
extern QdDispatch *gDispatch;
// Set whenever the list of main stacks changes.
extern bool gStackListChanged;
// The stacks "start using" made libraries, the newest last.
extern std::vector<QdObjectHandle> gStacksInUse;
// Creates the dispatcher for the program at the path (its own file: the file name of the
// project's main stack; null when unknown), or gives the existing one that path. Destroying
// deletes it with its stacks and empties the stacks in use.
void QdDispatchCreate(QdStringRef programPath);
void QdDispatchDestroy();

// Bit of QdStack::stackFlags while "startUp" is sent.
constexpr uint32_t kQdStackStateStartingUp = 0x4000000;
