// A stack on the message path: its own handlers, then the handlers of the external libraries
// it loaded (a closed stack loads them first, by the rule opening follows), then its owner.
// While a handler call or a dispatch follows the dynamic path, a stack other than that of the
// dynamic-path card hands the message to the card instead of its own script.
#include "engine/object/object.h"
#include "engine/stack/dispatch.h"
#include "engine/stack/external_list.h"
#include "engine/stack/stack_object.h"

QdExecStatus QdStack::handleMessage(QdHandlerType kind, QdNameRef message, QdParameter *parameters,
                                    QdObject *passing) {
  // A closed stack makes its window, as opening would, so that its external libraries are
  // there for the message; they load only where a stack opened so would load them.
  if (openCount == 0 && window == 0 && externals && !QdStringIsEmpty(externals) &&
      !getStateFlag(kQdStackStateBeingDeleted) &&
      !QdNameIsEqualToCaseless(message, QdNAME("startUp"))) {
    ensureWindow();
    loadExternals();
  }
  QdExecStatus status;
  QdObject *dynamicCard = gDynamicPathActive ? gDynamicPathCard.get() : nullptr;
  if (dynamicCard != nullptr && dynamicCard->findStack() != this) {
    if (passing != nullptr) {
      gDynamicPathActive = false;
      return dynamicCard->handleMessage(kind, message, parameters, this);
    }
    status = kQdExecStatusNotHandled;
  } else {
    status = runOwnHandler(kind, message, parameters);
  }
  return passMessageOn(kind, message, parameters, passing, status);
}

bool QdStack::ownHandlersComeFirst() {
  // A closed stack with external libraries to load, or a dynamic path leading to a card of
  // another stack, does more first.
  if (openCount == 0 && window == 0 && externals && !QdStringIsEmpty(externals)) return false;
  QdObject *dynamicCard = gDynamicPathActive ? gDynamicPathCard.get() : nullptr;
  return dynamicCard == nullptr || dynamicCard->findStack() == this;
}

QdExecStatus QdStack::passMessageOn(QdHandlerType kind, QdNameRef message, QdParameter *parameters,
                                    QdObject *passing, QdExecStatus status) {
  QdObjectHandle self(this);
  // External libraries answer commands and functions, not property or before/after handlers.
  bool externalKind = kind == kQdHandlerTypeMessage || kind == kQdHandlerTypeFunction;
  if (self.isValid() && externalsList != nullptr && externalKind && QdMessageStatusGoesOn(status))
    status =
        QdMessageStatusAfter(status, externalsList->handleMessage(this, kind, message, parameters));
  QdObject *owner = self.isValid() ? parent.get() : nullptr;
  // A main stack owned by the dispatcher's first stack passes to the dispatcher, not through
  // that stack's script.
  if (owner != nullptr && gDispatch != nullptr && owner == gDispatch->getStacks() &&
      owner != this && gDispatch->hasStack(this))
    owner = owner->getOwner();
  if (passing != nullptr && owner != nullptr && QdMessageStatusGoesOn(status))
    status = QdMessageStatusAfter(status, owner->handleMessage(kind, message, parameters, this));
  if (status == kQdExecStatusError && !gErrorObject.isValid() && self.isValid())
    gErrorObject = this;
  return status;
}
