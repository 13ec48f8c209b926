// Saving a stack on request: scripts may take the save over by handling "saveStackRequest";
// otherwise the dispatcher saves the main stack, leaving what happened in the result.
#include "engine/script/script.h"
#include "engine/stack/dispatch.h"

uint32_t QdStack::saveWithRequest(QdStringRef path, uint32_t version) {
  QdObjectHandle self(this);
  if (currentCard != nullptr) {
    QdExecStatus status = currentCard->message(QdNAME("saveStackRequest"), nullptr);
    if (status != kQdExecStatusPass && status != kQdExecStatusNotHandled) return kQdIoStatusNormal;
  }
  if (!self.isValid() || gDispatch == nullptr) return kQdIoStatusError;
  QdAutoRef<QdStringRef> message;
  QdIoStatus status = gDispatch->saveStackAs(getMainStack(), path, version, &message);
  if (gResult != nullptr)
    gResult->setValue(status == kQdIoStatusNormal || !message ? kQdEmptyString : message.get());
  return status;
}
