// Deleting a stack: whether it may go, its deletion by a script or the user with its substacks,
// the removal of every reference the engine's lists hold to it, the holding open of a main
// stack for its substacks, and the scheduling of a closed stack for destruction.
#include <algorithm>
#include <utility>
#include <vector>

#include "engine/object/object.h"
#include "engine/script/script.h"
#include "engine/stack/dispatch.h"
#include "engine/stack/open_stack_list.h"
#include "engine/stack/parent_script.h"
#include "engine/stack/stack_object.h"

namespace {

constexpr uint16_t kErrorCannotDelete = 347;

bool RunsHandlerInTree(QdObject *control) {
  bool runs = false;
  QdObjectForEachInTree(control,
                        [&](QdObject *object) { runs = runs || object->scriptDepth != 0; });
  return runs;
}

}  // namespace

bool QdStack::isDeletable(bool userAction) {
  bool deletable =
      parent.isValid() && scriptDepth == 0 && !(userAction && getFlag(kQdStackFlagCantDelete)) &&
      (gDispatch == nullptr || gDispatch->getStacks() != this) && editedGroup == nullptr &&
      !gStackServices->isMenuObject(this) && !gPopupMenuOwner.refersTo(this);
  for (QdCard *card : QdListRange<QdCard>(cards)) {
    if (!deletable) break;
    deletable = card->isDeletableChecking(false);
  }
  for (QdObject *control : QdListRange<QdObject>(controls)) {
    if (!deletable) break;
    deletable = !RunsHandlerInTree(control);
  }
  for (QdStack *substack : QdListRange<QdStack>(substacks)) {
    if (!deletable) break;
    deletable = substack->scriptDepth == 0;
  }
  if (deletable) return true;
  QdAutoRef<QdStringRef> longName;
  if (!formatName(kQdPropertyLongName, &longName)) longName.reset();
  gScriptServices->addExecError(kErrorCannotDelete, longName.get());
  return false;
}

bool QdStack::deleteObject(bool check) {
  if (!isDeletable(check)) return false;
  // Every substack must agree before any is deleted, so a refusal changes nothing.
  for (QdStack *substack : QdListRange<QdStack>(substacks))
    if (!substack->isDeletable(false)) return false;
  while (substacks != nullptr) {
    QdStack *substack = substacks;
    // Deleting it unlinks it from this stack's substacks.
    if (!substack->deleteObject(false)) return false;
    substack->scheduleDeletion(false);
  }
  QdObjectHandle self(this);
  setStateFlag(true, kQdStackStateBeingDeleted);
  if (openCount != 0) {
    setFlag(true, kQdStackFlagDestroyWindow);
    close();
    // Deleted meanwhile by a handler: that deletion scheduled it, so the caller must not.
    if (!self.isValid()) return false;
  }
  QdCard *card = currentCard != nullptr ? currentCard : cards;
  if (card != nullptr) card->message(QdNAME("deleteStack"), nullptr);
  if (!self.isValid()) return false;
  // Headless, no stack has a window to tear down.
  removeReferences();
  return QdObject::deleteObject(check);
}

void QdStack::removeReferences() {
  for (QdObject *control : QdListRange<QdObject>(controls)) control->removeReferences();
  for (QdObject *clip : QdListRange<QdObject>(audioClips)) clip->removeReferences();
  for (QdObject *clip : QdListRange<QdObject>(videoClips)) clip->removeReferences();
  for (QdCard *card : QdListRange<QdCard>(cards)) card->removeReferences();

  QdStack *main = getOwnerStack();
  if (gDispatch != nullptr && gDispatch->hasStack(this)) {
    gDispatch->removeStack(this);
  } else if (gDispatch != nullptr && gDispatch->isPanelStack(this)) {
    gDispatch->removePanelStack(this);
  } else if (main != nullptr) {
    for (QdStack *substack : QdListRange<QdStack>(main->substacks)) {
      if (substack != this) continue;
      removeFrom(reinterpret_cast<QdListNode **>(&main->substacks));
      if (main->substacks == nullptr) main->closeForSubstack(true);
      break;
    }
  }
  QdStackListForgetStack(this);
  if ((stackFlags & kQdStackStateBehaviorSource) != 0) {
    QdParentScriptUnbindStack(this);
    stackFlags &= ~kQdStackStateBehaviorSource;
  }
  // The buttons that use this stack as their menu forget it, the last one first.
  std::vector<QdObjectHandle> owners = std::move(menuOwners);
  menuOwners.clear();
  for (size_t i = owners.size(); i > 0; --i)
    if (QdObject *owner = owners[i - 1].get()) owner->forgetReferenceTo(this);
  std::erase_if(gStacksInUse, [&](const QdObjectHandle &used) { return used.refersTo(this); });
  QdObject::removeReferences();
}

void QdStack::scheduleDestruction() {
  if (gDispatch == nullptr) return;
  // A stack the dispatcher does not list stands for itself when it is no substack.
  if (gDispatch->isPanelStack(this)) return;
  QdStack *main = gDispatch->hasStack(this) ? this : getMainStack();
  if (gDispatch->isPanelStack(main)) return;
  if (main->openCount != 0 || gDispatch->getStacks() == main ||
      !main->getFlag(kQdStackFlagDestroyStack))
    return;
  for (QdStack *substack : QdListRange<QdStack>(main->substacks))
    if (substack->openCount != 0) return;
  gStacksToDestroy.remove(main);
  gStacksToDestroy.add(main);
}

void QdStack::openForSubstack(bool force) {
  if (substacks == nullptr && !force) return;
  stackFlags |= kQdStackStateHeldForSubstacks;
  uint32_t count = openCount;
  QdObject::open();
  openCount = count;
}

void QdStack::closeForSubstack(bool force) {
  if (substacks == nullptr && !force) return;
  stackFlags &= ~kQdStackStateHeldForSubstacks;
  ++openCount;
  QdObject::close();
}
