// Messages along the owner chain: the front scripts, an object's own handlers between its
// behaviours' before and after handlers, its behaviour chain, then its owners; the target and
// default stack set for the message and restored; the recursion limit; scripts compiled on
// demand; and text run as a temporary handler. The script library does the compiling and
// running through the script services.
#include "engine/object/message_path.h"
#include "engine/object/object_base.h"
#include "engine/object/object_services.h"
#include "foundation/foundation.h"

QdTargetRef gTarget;

QdEngineSettings gEngineSettings;
QdObjectHandle gDynamicPathCard;
bool gDynamicPathActive = false;
std::vector<QdInsertedScript> gFrontScripts;
std::vector<QdInsertedScript> gBackScripts;

namespace {

// A handler failed: the hint is the long id of the object whose script it is.
constexpr uint16_t kExecErrorHandlerFailed = 353;

void Prune(std::vector<QdInsertedScript> &list) {
  std::vector<QdInsertedScript> kept;
  for (QdInsertedScript &entry : list)
    if (!entry.removed && entry.object.isValid()) kept.push_back(entry);
  list.swap(kept);
}

// Saves the target and default stack for the extent of one message.
struct SavedTarget {
  QdObjectHandle defaultStack = gDefaultStack;
  QdTargetRef target = gTarget;
};

// A handler run by the script services with the message's parameter chain.
class ChainRunner final : public QdHandlerRunner {
 public:
  explicit ChainRunner(QdParameter *parameters) : parameters_(parameters) {}
  QdExecStatus run(QdObject *object, QdHandler *handler, QdParentScriptUse *use) override {
    return gScriptServices->runHandler(object, handler, parameters_, use);
  }

 private:
  QdParameter *parameters_;
};

// The outermost message marks where the machine stack starts.
class StackBaseScope {
 public:
  StackBaseScope() : outermost_(gEngineSettings.stackBase == nullptr) {
    if (outermost_) gEngineSettings.stackBase = __builtin_frame_address(0);
  }
  ~StackBaseScope() {
    if (outermost_) gEngineSettings.stackBase = nullptr;
  }
  StackBaseScope(const StackBaseScope &) = delete;
  StackBaseScope &operator=(const StackBaseScope &) = delete;

 private:
  bool outermost_;
};

}  // namespace

void QdInsertedScriptsPrune() {
  Prune(gFrontScripts);
  Prune(gBackScripts);
}

QdExecStatus QdFrontScriptsWalk(QdHandlerType kind, QdNameRef name, QdParameter *parameters) {
  QdExecStatus status = kQdExecStatusNotHandled;
  // By index: a handler may insert further scripts while the walk goes on.
  for (size_t i = 0; i < gFrontScripts.size(); ++i) {
    if (gFrontScripts[i].removed) continue;
    QdObjectHandle object = gFrontScripts[i].object;
    if (!object.isValid()) continue;
    QdDynamicPathScope dynamicPath;
    QdExecStatus next = object->handleMessage(kind, name, parameters, nullptr);
    if (!QdMessageStatusGoesOn(next)) return next;
    status = QdMessageStatusAfter(status, next);
  }
  return status;
}

QdExecStatus QdObject::message(QdNameRef name, QdParameter *parameters, bool changeTarget,
                               bool keepResult, bool sendToDisabled) {
  if (gEngineSettings.lockMessages || gEngineSettings.abortPending ||
      getStateFlag(kQdObjectStateNoMessages) || !parent.isValid())
    return kQdExecStatusNotHandled;
  if (getFlag(kQdObjectFlagDisabled) && !keepResult && !sendToDisabled &&
      gStackServices->getEffectiveTool(findStack(), this) == 1)
    return kQdExecStatusNotHandled;
  // Nothing on the path can hear it: the message ends as the walk would, with the result
  // cleared. A message that would make the default stack of none takes the walk.
  if ((!changeTarget || gDefaultStack.isValid()) && isMessagePathSilent(name)) {
    if (!keepResult) gScriptServices->clearResult();
    return kQdExecStatusNotHandled;
  }
  QdObjectHandle self(this);
  QdObjectHandle stack = getStack();
  StackBaseScope stackBase;
  QdDynamicPathScope dynamicPath(false);
  QdDeletedObjectPool *pool = detachFromPool();
  SavedTarget saved;
  // Assigning the object a handle already holds leaves its count alone, so a message sent
  // within one stack touches no reference count here.
  if (changeTarget) {
    gDefaultStack.assign(stack.get());
    gTarget.assign(QdObjectPart{this, 0});
  }
  QdExecStatus status = QdFrontScriptsHandleMessage(kQdHandlerTypeMessage, name, parameters);
  if (stack.isValid() && QdMessageStatusGoesOn(status)) {
    if (self.isValid()) {
      status = QdMessageStatusAfter(
          status, handleMessage(kQdHandlerTypeMessage, name, parameters, this));
    } else {
      status = kQdExecStatusNormal;
    }
  }
  bool defaultStackStands = keepResult && changeTarget && !gDefaultStack.refersTo(stack.get());
  if (saved.defaultStack.isValid() && !defaultStackStands) gDefaultStack.swap(saved.defaultStack);
  gTarget.swap(saved.target);
  if (self.isValid())
    restorePool(pool);
  else if (pool != nullptr)
    parkAfterMessage(this);
  if (status == kQdExecStatusError) {
    gScriptServices->reportMessageError(self.get(), keepResult);
    return status;
  }
  if (!keepResult) gScriptServices->clearResult();
  return status;
}

void QdObject::sendErrorDialog() {
  gScriptServices->sendErrorDialog(this);
}

bool QdObject::isMessagePathSilent(QdNameRef name) {
  if (!gFrontScripts.empty()) return false;
  for (QdObject *object = this; object != nullptr; object = object->parent.get())
    if (!object->hearsNoMessage(name)) return false;
  return true;
}

QdExecStatus QdObject::handleMessage(QdHandlerType kind, QdNameRef name, QdParameter *parameters,
                                     QdObject *passing) {
  return passMessageOn(kind, name, parameters, passing, runOwnHandler(kind, name, parameters));
}

QdExecStatus QdObject::passMessageOn(QdHandlerType kind, QdNameRef name, QdParameter *parameters,
                                     QdObject *passing, QdExecStatus status) {
  QdObject *owner = parent.get();
  if (passing != nullptr && owner != nullptr && QdMessageStatusGoesOn(status))
    status = QdMessageStatusAfter(status, owner->handleMessage(kind, name, parameters, this));
  if (status == kQdExecStatusError && !gErrorObject.isValid()) gErrorObject = this;
  return status;
}

QdExecStatus QdObject::runScriptHandlers(QdHandlerType kind, QdNameRef name,
                                         QdParameter *parameters) {
  bool targetWasLive = gTarget.getHandle().isValid();
  QdObjectHandle self(this);
  ++scriptDepth;
  // A script compiled before, still there and in its owner, needs no look at all.
  if (handlers == nullptr || (handlerFlags & kQdHandlerFlagParseFailed) != 0 ||
      script.get() == nullptr || !parent.isValid() || QdStringGetLength(script.get()) == 0)
    parseScript(true, false);
  bool withBehavior = parentScript != nullptr && resolveParentScript();
  QdExecStatus status = kQdExecStatusNotHandled;
  QdExecStatus after = kQdExecStatusNotHandled;
  do {
    if (kind == kQdHandlerTypeMessage && withBehavior) {
      QdExecStatus before = runBehaviorHandlers(kQdHandlerTypeBefore, name, parameters);
      if (before == kQdExecStatusError || before == kQdExecStatusExitAll) {
        status = before;
        break;
      }
    }
    QdHandler *own = handlers != nullptr
                         ? gScriptServices->findHandler(handlers, kind, name, false)
                         : nullptr;
    if (own != nullptr) {
      status = runHeldHandler(own, parameters, nullptr, this, self);
      if (status == kQdExecStatusError) break;
    }
    if (withBehavior && QdMessageStatusGoesOn(status) && self.isValid()) {
      QdExecStatus chain = runBehaviorHandlers(kind, name, parameters);
      if (chain == kQdExecStatusError) {
        status = chain;
        break;
      }
      // An own handler that passed stays passed when no behaviour handles the message.
      if (chain != kQdExecStatusNotHandled) status = chain;
    }
    if (kind == kQdHandlerTypeMessage && withBehavior && self.isValid()) {
      after = runBehaviorHandlers(kQdHandlerTypeAfter, name, parameters);
      if (after == kQdExecStatusError || after == kQdExecStatusExitAll) {
        status = after;
        break;
      }
    }
    if (QdMessageStatusGoesOn(after) && targetWasLive && !gTarget.getHandle().isValid())
      status = kQdExecStatusNormal;
  } while (false);
  if (self.isValid()) --scriptDepth;
  return status;
}

QdExecStatus QdObject::handleMessageWithOwnHandler(QdHandler *own, QdHandlerType kind,
                                                   QdNameRef name, QdParameter *parameters) {
  ChainRunner runner(parameters);
  return passMessageOn(kind, name, parameters, this, runOwnScriptHandler(own, runner));
}

QdExecStatus QdObject::runOwnScriptHandler(QdHandler *own, QdHandlerRunner &runner) {
  return runOwnScriptHandlerWith([&] { return runner.run(this, own, nullptr); });
}

QdExecStatus QdObject::failAtRecursionLimit() {
  gScriptServices->addExecError(kQdMessageErrorRecursionLimit, nullptr);
  gErrorObject = this;
  return kQdExecStatusError;
}

void QdObject::reportHandlerFailed() {
  QdAutoRef<QdStringRef> id;
  if (formatName(kQdPropertyLongId, &id))
    gScriptServices->addExecError(kExecErrorHandlerFailed, id);
}

QdExecStatus QdObject::runBehaviorHandlers(QdHandlerType kind, QdNameRef name,
                                           QdParameter *parameters) {
  QdExecStatus status = kQdExecStatusNotHandled;
  QdParentScriptUse *use = parentScript;
  // A chain that leads back to an object already met is cut there.
  for (uint32_t level = 0; use != nullptr && level < 256; ++level) {
    QdObject *behavior = gStackServices->getBehaviorObject(use);
    if (behavior == nullptr || behavior == this) break;
    behavior->parseScript(true, false);
    QdHandler *handler = behavior->handlers != nullptr
                             ? gScriptServices->findHandler(behavior->handlers, kind, name, false)
                             : nullptr;
    if (handler != nullptr) {
      status = runBehaviorHandler(handler, parameters, use);
      if (!QdMessageStatusGoesOn(status)) return status;
    }
    use = gStackServices->getChainedUse(use);
  }
  return status;
}

bool QdObject::hasHandlerInChain(uint8_t bits) {
  if (parseScript(true, false) && (handlerFlags & bits) != 0) return true;
  QdParentScriptUse *use = parentScript;
  for (uint32_t level = 0; use != nullptr && level < 256; ++level) {
    QdObject *behavior = gStackServices->getBehaviorObject(use);
    if (behavior == nullptr || behavior == this) break;
    if (behavior->parseScript(true, false) && (behavior->handlerFlags & bits) != 0) return true;
    use = gStackServices->getChainedUse(use);
  }
  return false;
}

QdExecStatus QdObject::sendIfHandlerPresent(uint8_t bits, QdNameRef name) {
  if (!hasHandlerInChain(bits)) return kQdExecStatusNormal;
  return message(name, nullptr);
}

QdExecStatus QdObject::runHandler(QdHandler *handler, QdParameter *parameters) {
  return runBehaviorHandler(handler, parameters, nullptr);
}

QdExecStatus QdObject::runBehaviorHandler(QdHandler *handler, QdParameter *parameters,
                                          QdParentScriptUse *use) {
  ChainRunner runner(parameters);
  return runBehaviorHandler(handler, runner, use);
}

QdExecStatus QdObject::runBehaviorHandler(QdHandler *handler, QdHandlerRunner &runner,
                                          QdParentScriptUse *use) {
  QdObject *behavior = use != nullptr ? gStackServices->getBehaviorObject(use) : nullptr;
  QdObject *owner = behavior != nullptr ? behavior : this;
  return runHeldHandler(handler, runner, use, owner, QdObjectHandle(owner));
}

QdExecStatus QdObject::runHeldHandler(QdHandler *handler, QdParameter *parameters,
                                      QdParentScriptUse *use, QdObject *owner,
                                      const QdObjectHandle &ownerHandle) {
  ChainRunner runner(parameters);
  return runHeldHandler(handler, runner, use, owner, ownerHandle);
}

QdExecStatus QdObject::runHeldHandler(QdHandler *handler, QdHandlerRunner &runner,
                                      QdParentScriptUse *use, QdObject *owner,
                                      const QdObjectHandle &ownerHandle) {
  if (QdMessageRecursionLimitReached()) return failAtRecursionLimit();
  ++owner->scriptDepth;
  QdExecStatus status = runner.run(this, handler, use);
  if (ownerHandle.isValid()) {
    if (status == kQdExecStatusError) owner->reportHandlerFailed();
    --owner->scriptDepth;
  }
  return status;
}

QdHandler *QdObject::findHandler(QdHandlerType kind, QdNameRef name, bool includePrivate) {
  if (!parseScript(true, false) || handlers == nullptr) return nullptr;
  return gScriptServices->findHandler(handlers, kind, name, includePrivate);
}

bool QdObject::parseScript(bool reportErrors, bool force) {
  if (!force && (handlerFlags & kQdHandlerFlagParseFailed) != 0) return false;
  if (script.get() == nullptr || QdStringGetLength(script.get()) == 0 || !parent.isValid()) {
    // No script, or no owner to run it in: no handlers, not even those of an earlier text. A
    // list whose handler is running stays until it ends.
    handlerFlags = 0;
    if (scriptDepth == 0) freeHandlers();
    return true;
  }
  if (!force && handlers != nullptr) return true;
  gScreenServices->cancelPendingMessage(this, QdNAME("idle"), nullptr);
  handlerFlags = 0;
  if (!gScriptServices->compileScript(this, script.get(), handlers)) {
    handlerFlags = kQdHandlerFlagParseFailed;
    freeHandlers();
    if (reportErrors && parent.isValid()) gScriptServices->reportParseFailure(this);
    return false;
  }
  handlerFlags = gScriptServices->getHandlerFlags(handlers);
  return true;
}

QdExecStatus QdObject::doScript(QdStringRef text, QdParameter *parameters, bool clearErrors) {
  return gScriptServices->doScript(this, text, parameters, clearErrors);
}
