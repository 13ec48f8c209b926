// A stack on the message path: its own handlers, then the handlers of the external libraries
// it loaded, then its owner.
#include "engine/object/object.h"
#include "engine/stack/external_list.h"
#include "engine/stack/stack_object.h"

QdExecStatus QdStack::handleMessage(QdHandlerType kind, QdNameRef message, QdParameter *parameters,
                                    QdObject *passing) {
  QdObjectHandle self(this);
  QdExecStatus status = runOwnHandler(kind, message, parameters);
  // External libraries answer commands and functions, not property or before/after handlers.
  bool externalKind = kind == kQdHandlerTypeMessage || kind == kQdHandlerTypeFunction;
  if (self.isValid() && externalsList != nullptr && externalKind && QdMessageStatusGoesOn(status))
    status = QdMessageStatusAfter(status, externalsList->handleMessage(this, kind, message, parameters));
  QdObject *owner = self.isValid() ? parent.get() : nullptr;
  if (passing != nullptr && owner != nullptr && QdMessageStatusGoesOn(status))
    status = QdMessageStatusAfter(status, owner->handleMessage(kind, message, parameters, this));
  if (status == kQdExecStatusError && !gErrorObject.isValid() && self.isValid())
    gErrorObject = this;
  return status;
}
