// The engine state that messages travelling along the owner chain read and restore: the
// target, the lock on messages, the recursion limit, and the lists of scripts inserted in
// front of and behind every object's own handlers.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "engine/object/exec_status.h"
#include "engine/object/object_handle.h"
#include "foundation/api/base.h"

class QdParameter;

// The object and part of the message being handled.
extern QdTargetRef gTarget;

// The engine settings every library from the object model up reads and writes, in one record
// owned here, the lowest library that reads them.
struct QdEngineSettings {
  // "lockmessages": no message is sent while it is set.
  bool lockMessages = false;
  // An "exit to top" is pending: messages end until it is honoured.
  bool abortPending = false;
  // The recursion limit: bytes of machine stack below the outermost engine frame, checked
  // while recursionChecking is on.
  bool recursionChecking = true;
  uint32_t recursionLimit = 400000;
  // A local of the outermost engine frame; null outside one.
  void *stackBase = nullptr;
  // The current tool (1 browse).
  uint32_t tool = 1;
};
extern QdEngineSettings gEngineSettings;
// The execution error of a message or script text stopped at the recursion limit.
constexpr uint16_t kQdMessageErrorRecursionLimit = 2;

// Whether checking is on and the machine stack below the outermost message has grown past the
// recursion limit; anything that runs script text inside script text asks it before going
// deeper, every handler call among them, so it is inline.
inline bool QdMessageRecursionLimitReached() {
  const char *base = static_cast<const char *>(gEngineSettings.stackBase);
  if (!gEngineSettings.recursionChecking || base == nullptr) return false;
  const char *here = static_cast<const char *>(__builtin_frame_address(0));
  size_t depth = base > here ? static_cast<size_t>(base - here) : static_cast<size_t>(here - base);
  return depth > gEngineSettings.recursionLimit;
}

// The current card of the stack with dynamicPaths that last opened or changed card, and whether
// the message now travelling follows it: while set, a stack other than that card's hands the
// message on to the card, so a handler call or a dispatch reaches that stack's path. A message
// sent to an object clears the flag for its own path.
extern QdObjectHandle gDynamicPathCard;
extern bool gDynamicPathActive;

// Sets the dynamic-path flag from the card's liveness for the scope and puts it back after.
class QdDynamicPathScope {
 public:
  QdDynamicPathScope() : saved_(gDynamicPathActive) {
    gDynamicPathActive = gDynamicPathCard.isValid();
  }
  explicit QdDynamicPathScope(bool active) : saved_(gDynamicPathActive) {
    gDynamicPathActive = active;
  }
  ~QdDynamicPathScope() { gDynamicPathActive = saved_; }
  QdDynamicPathScope(const QdDynamicPathScope &) = delete;
  QdDynamicPathScope &operator=(const QdDynamicPathScope &) = delete;

 private:
  bool saved_;
};

// One inserted script. Entries are only marked removed while messages may walk the list, and
// dropped by QdInsertedScriptsPrune.
struct QdInsertedScript {
  QdObjectHandle object;
  bool removed = false;
};
// Newest first: the most recently inserted script is offered the message first.
extern std::vector<QdInsertedScript> gFrontScripts;
extern std::vector<QdInsertedScript> gBackScripts;
void QdInsertedScriptsPrune();

// Offers the message to each front script's own handlers; Pass when one passed and none
// handled it, NotHandled when there are none. Every message and call asks, and most find
// the list empty, so that answer costs no call.
QdExecStatus QdFrontScriptsWalk(QdHandlerType kind, QdNameRef name, QdParameter *parameters);
inline QdExecStatus QdFrontScriptsHandleMessage(QdHandlerType kind, QdNameRef name,
                                                QdParameter *parameters) {
  if (gFrontScripts.empty()) return kQdExecStatusNotHandled;
  return QdFrontScriptsWalk(kind, name, parameters);
}

// Pass followed by NotHandled stays Pass; every other later status replaces the earlier.
inline QdExecStatus QdMessageStatusAfter(QdExecStatus before, QdExecStatus after) {
  return before == kQdExecStatusPass && after == kQdExecStatusNotHandled ? kQdExecStatusPass
                                                                         : after;
}
inline bool QdMessageStatusGoesOn(QdExecStatus status) {
  return status == kQdExecStatusPass || status == kQdExecStatusNotHandled;
}
