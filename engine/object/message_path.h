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

// "lockmessages": one flag for the whole engine, defined with the message path.
extern bool gLockMessages;

// The object and part of the message being handled.
extern QdTargetRef gTarget;

// The engine settings a message obeys: lockMessages, a pending "exit to top", and the
// recursion limit (bytes of machine stack below the outermost engine frame, checked while
// recursionChecking is on). They point at the engine's own globals once the execution library
// starts (QdExecInitialize); before that at headless defaults: messages unlocked, no abort,
// checking on with a limit of 400000 bytes.
struct QdMessageSettings {
  bool *lockMessages;
  bool *abortPending;
  bool *recursionChecking;
  uint32_t *recursionLimit;
  void **stackBase;
};
extern QdMessageSettings gMessageSettings;
// The execution error of a message or script text stopped at the recursion limit.
constexpr uint16_t kQdMessageErrorRecursionLimit = 2;

// Whether checking is on and the machine stack below the outermost message has grown past the
// recursion limit; anything that runs script text inside script text asks it before going
// deeper, every handler call among them, so it is inline.
inline bool QdMessageRecursionLimitReached() {
  const char *base = static_cast<const char *>(*gMessageSettings.stackBase);
  if (!*gMessageSettings.recursionChecking || base == nullptr) return false;
  const char *here = static_cast<const char *>(__builtin_frame_address(0));
  size_t depth = base > here ? static_cast<size_t>(base - here) : static_cast<size_t>(here - base);
  return depth > *gMessageSettings.recursionLimit;
}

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
