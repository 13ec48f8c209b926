// The dispatcher's life, its list of main stacks, the end of the message path and the finding
// of loaded stacks by name and id.
#include "engine/stack/dispatch.h"

#include "engine/object/object.h"
#include "engine/script/script.h"
#include "engine/stack/made_images.h"
#include "engine/stack/tooltip_stack.h"

QdDispatch *gDispatch = nullptr;
bool gStackListChanged = false;
bool gNotifyMessageHandled = false;
std::vector<QdObjectHandle> gStacksInUse;
QdDispatchLastStop gDispatchLastStop = nullptr;
QdDispatchLastStopAnswers gDispatchLastStopAnswers = nullptr;

namespace {

// Offers the message to one object of the end of the path. False when the walk stops with the
// status in x_status; a pass is noted in x_passed.
bool OfferTo(QdObject *object, QdHandlerType kind, QdNameRef name, QdParameter *parameters,
             QdExecStatus *x_status, bool *x_passed) {
  QdExecStatus status = object->handleMessage(kind, name, parameters, nullptr);
  if (status == kQdExecStatusPass) {
    *x_passed = true;
    return true;
  }
  if (status == kQdExecStatusNotHandled) return true;
  *x_status = status;
  return false;
}

const char *HandlerKindName(QdHandlerType kind) {
  switch (kind) {
    case kQdHandlerTypeFunction:
      return "function";
    case kQdHandlerTypeGetprop:
      return "getprop";
    case kQdHandlerTypeSetprop:
      return "setprop";
    case kQdHandlerTypeBefore:
      return "before";
    case kQdHandlerTypeAfter:
      return "after";
    default:
      return "message";
  }
}

}  // namespace

void QdDispatchNotifyMessageHandled(QdObject *target, QdHandlerType kind, QdNameRef name,
                                    bool handled) {
  // The notification travels the message path too: it must neither be reported itself (which
  // would never end for an unhandled one) nor disturb the result of the message it reports.
  const bool savedMessages = gMessageMessages, savedNotify = gNotifyMessageHandled;
  gMessageMessages = gNotifyMessageHandled = false;
  QdAutoRef<QdValueRef> result;
  if (gResult != nullptr && !gResult->copyValue(&result)) QdErrorReset();
  QdAutoRef<QdStringRef> kindName;
  if (QdStringCreateWithCString(HandlerKindName(kind), &kindName)) {
    QdParameter first, second;
    first.setValue(kindName);
    second.setValue(QdNameGetString(name));
    first.next = &second;
    target->message(handled ? gNameMessageHandled : gNameMessageNotHandled, &first);
  } else {
    QdErrorReset();
  }
  if (gResult != nullptr && result.get() != nullptr) gResult->setValue(result);
  gMessageMessages = savedMessages;
  gNotifyMessageHandled = savedNotify;
}

QdDispatch::QdDispatch() {
  setNameFromCString("dispatch");
  flags = 0;
  if (!QdArrayCreateMutable(&libraryMapping_)) QdErrorReset();
}

QdDispatch::~QdDispatch() {
  while (stacks_ != nullptr) {
    QdStack *last = static_cast<QdStack *>(stacks_->getPrev());
    delete last->removeFrom(reinterpret_cast<QdListNode **>(&stacks_));
  }
  QdUrlImagesClear();
}

void QdDispatch::addStack(QdStack *stack) {
  if (!stack->parent.isValid()) stack->parent = this;
  stack->appendTo(reinterpret_cast<QdListNode **>(&stacks_));
  gStackListChanged = true;
}

QdStack *QdDispatch::removeStack(QdStack *stack) {
  if (!hasStack(stack)) return nullptr;
  stack->removeFrom(reinterpret_cast<QdListNode **>(&stacks_));
  gStackListChanged = true;
  return stack;
}

bool QdDispatch::hasStack(const QdStack *stack) const {
  for (QdStack *each : QdListRange<QdStack>(stacks_))
    if (each == stack) return true;
  return false;
}

namespace {

// The engine-made stack lists hold handles; a dead handle goes with the next removal.
bool ListHolds(const std::vector<QdObjectHandle> &list, const QdStack *stack) {
  for (const QdObjectHandle &each : list)
    if (each.refersTo(stack)) return true;
  return false;
}

void ListAdd(std::vector<QdObjectHandle> &list, QdStack *stack) {
  if (!ListHolds(list, stack)) list.push_back(stack);
}

void ListRemove(std::vector<QdObjectHandle> &list, const QdStack *stack) {
  std::erase_if(list, [&](const QdObjectHandle &each) {
    return each.refersTo(stack) || !each.isValid();
  });
}

}  // namespace

void QdDispatch::addPanelStack(QdStack *stack) {
  ListAdd(panelStacks_, stack);
}

void QdDispatch::removePanelStack(QdStack *stack) {
  ListRemove(panelStacks_, stack);
}

bool QdDispatch::isPanelStack(const QdStack *stack) const {
  return ListHolds(panelStacks_, stack);
}

void QdDispatch::addMenuStack(QdStack *stack) {
  ListAdd(menuStacks_, stack);
}

void QdDispatch::removeMenuStack(QdStack *stack) {
  ListRemove(menuStacks_, stack);
}

bool QdDispatch::isMenuStack(const QdStack *stack) const {
  return ListHolds(menuStacks_, stack);
}

bool QdDispatch::getMainStackNames(QdStringRef *r_names) const {
  QdListRef list = nullptr;
  if (!QdListCreateWithDelimiterChar('\n', &list)) return false;
  for (QdStack *stack : QdListRange<QdStack>(stacks_)) {
    QdAutoRef<QdStringRef> name;
    if (!stack->getShortName(&name) || !QdListAppend(list, name)) {
      QdValueRelease(list);
      return false;
    }
  }
  return QdListCopyAsStringAndRelease(list, r_names);
}

QdStack *QdDispatch::findLoadedStackByName(QdNameRef stackName) const {
  if (stackName == nullptr || QdStringIsEmpty(QdNameGetString(stackName))) return nullptr;
  for (QdStack *stack : QdListRange<QdStack>(stacks_))
    if (QdStack *found = stack->findSubstackByName(stackName)) return found;
  return nullptr;
}

QdStack *QdDispatch::findStackById(uint32_t stackId) const {
  if (stackId == 0) return nullptr;
  for (QdStack *stack : QdListRange<QdStack>(stacks_))
    if (QdStack *found = stack->findSubstackById(stackId)) return found;
  return nullptr;
}

QdObject *QdDispatch::findObjectById(QdChunkType type, uint32_t objectId) const {
  for (QdStack *stack : QdListRange<QdStack>(stacks_))
    if (QdObject *found = stack->findObjectByIdAcrossSubstacks(type, objectId)) return found;
  return nullptr;
}

QdObject *QdDispatch::findImageByName(QdChunkType type, QdStringRef objectName) const {
  for (QdStack *stack : QdListRange<QdStack>(stacks_))
    if (QdObject *found = stack->findObjectByNameAcrossSubstacks(type, objectName)) return found;
  if (type != kQdChunkTypeImage) return nullptr;
  return QdUrlImagesFind(const_cast<QdDispatch *>(this), objectName);
}

bool QdDispatch::hearsNoMessage(QdNameRef name) {
  if (!gStacksInUse.empty() || gNotifyMessageHandled || QdMessageRecursionLimitReached())
    return false;
  for (const QdInsertedScript &entry : gBackScripts)
    if (!entry.removed && entry.object.isValid()) return false;
  return gDispatchLastStop == nullptr ||
         (gDispatchLastStopAnswers != nullptr && !gDispatchLastStopAnswers(name));
}

QdExecStatus QdDispatch::handleMessage(QdHandlerType kind, QdNameRef name, QdParameter *parameters,
                                       QdObject *passing) {
  if (QdMessageRecursionLimitReached()) {
    gScriptServices->addExecError(kQdMessageErrorRecursionLimit, nullptr);
    gErrorObject = stacks_;
    return kQdExecStatusError;
  }
  QdExecStatus status = kQdExecStatusNotHandled;
  bool passed = false;
  bool goesOn = true;
  // By index and through handles: a handler may start or stop using stacks, or delete one.
  for (size_t i = gStacksInUse.size(); goesOn && i > 0; --i) {
    if (i > gStacksInUse.size()) continue;
    QdObjectHandle stack = gStacksInUse[i - 1];
    if (stack.isValid()) goesOn = OfferTo(stack.get(), kind, name, parameters, &status, &passed);
  }
  // The back scripts, the newest inserted first.
  for (size_t i = 0; goesOn && i < gBackScripts.size(); ++i) {
    if (gBackScripts[i].removed) continue;
    QdObjectHandle object = gBackScripts[i].object;
    if (object.isValid()) goesOn = OfferTo(object.get(), kind, name, parameters, &status, &passed);
  }
  if (goesOn && gDispatchLastStop != nullptr) {
    const QdExecStatus last = gDispatchLastStop(kind, name, parameters);
    if (last != kQdExecStatusNotHandled) {
      status = last;
      goesOn = false;
    }
  }
  if (goesOn && passed) status = kQdExecStatusPass;
  QdObject *target = gTarget.read().object;
  if (gNotifyMessageHandled && status != kQdExecStatusPass && target != nullptr)
    QdDispatchNotifyMessageHandled(target, kind, name, status != kQdExecStatusNotHandled);
  return status;
}

void QdDispatchCreate(QdStringRef programPath) {
  if (gDispatch == nullptr) gDispatch = new QdDispatch;
  gDispatch->setProgramPath(programPath);
  QdTooltipStackCreate();
  QdLibrarySetMappingLookup([](QdStringRef name, QdStringRef *r_path) {
    return gDispatch != nullptr && gDispatch->lookupLibraryMapping(name, r_path);
  });
}

void QdDispatchDestroy() {
  gStacksInUse.clear();
  QdLibrarySetMappingLookup(nullptr);
  QdTooltipStackDestroy();
  delete gDispatch;
  gDispatch = nullptr;
}
