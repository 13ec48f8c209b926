// The "behavior" property ("parentscript"): the object whose script an object borrows, read as a
// reference to a button of a stack or to a stack, and set from such a reference.
#include "engine/properties/behavior_property.h"

#include <stdio.h>

#include "engine/object/object.h"
#include "engine/properties/property_services.h"
#include "engine/properties/property_table.h"
#include "engine/script/script.h"
#include "foundation/api/name.h"
#include "foundation/api/string.h"
#include "foundation/api/value.h"

namespace {

// Reads an object's behavior as reference text and sets it by evaluating such text back to an
// object. The getter builds its answer from the recorded button id and stack name, without needing
// the behavior object itself. The setter runs its refusals first, so the object's link changes
// only once the new behavior has passed them all; the services then bind it and update dependents.
enum : uint16_t {
  kErrorBehaviorNotFound = 673,
  kErrorBehaviorCycle = 678,
  kErrorBehaviorRunning = 898,
};

QdObject *Self(void *reference) {
  return static_cast<QdObjectPropertyRef *>(reference)->object;
}

// Walks up the behaviors starting with from itself, so an object proposed as its own behavior is
// found at the first step.
bool ReachesObject(QdObject *from, QdObject *object) {
  // A chain that loops without passing the object ends after as many steps as it could hold.
  for (uint32_t steps = 0; from != nullptr && steps < 100000; steps++) {
    if (from == object) return true;
    from = gPropertyServices->getBehaviorObject(from);
  }
  return false;
}

}  // namespace

void QdObjectGetBehavior(QdExecContext *ctx, void *reference, void *r_value) {
  uint32_t buttonId;
  QdNameRef stackName;
  *(QdStringRef *)r_value = nullptr;
  if (!gPropertyServices->getBehaviorRecord(Self(reference), &buttonId, &stackName)) return;
  char prefix[48];
  // Id 0 marks a stack, as the setter records it. Id 1005 in stack Main gives: button id 1005 of
  // stack "Main".
  if (buttonId != 0)
    snprintf(prefix, sizeof(prefix), "button id %u of stack \"", buttonId);
  else
    snprintf(prefix, sizeof(prefix), "stack \"");
  QdStringRef start, quoted, text;
  bool made = QdStringCreateWithCString(prefix, &start);
  made = made && QdStringCreateWithStrings(&quoted, start, QdNameGetString(stackName));
  if (made) QdValueRelease(start);
  made = made && QdStringCreateWithStringsAndSeparator(&text, u'"', quoted, kQdEmptyString);
  if (made) QdValueRelease(quoted);
  QdValueRelease(stackName);
  if (!made) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  *(QdStringRef *)r_value = text;
}

void QdObjectSetBehavior(QdExecContext *ctx, void *reference, const void *value) {
  QdObject *object = Self(reference);
  QdStringRef text = *(const QdStringRef *)value;
  QdObject *current = gPropertyServices->getBehaviorObject(object);
  bool currentRunning = current != nullptr && current->scriptDepth != 0;
  if (text == nullptr || QdStringIsEmpty(text)) {
    if (currentRunning) {
      ctx->throwError(kErrorBehaviorRunning);
      return;
    }
    if (object->parentScript != nullptr)
      gStackServices->destroyParentScriptUse(object->parentScript);
    object->parentScript = nullptr;
    return;
  }
  // The text is data: a reference that names no object only means there is no such behaviour.
  QdObject *behavior = QdExecEvalObjectFromString(*ctx, text);
  bool resolved = behavior != nullptr;
  // Setting the behavior already in place succeeds even while its script runs, because this comes
  // before the running check.
  if (resolved && behavior == current) return;
  if (currentRunning) {
    ctx->throwError(kErrorBehaviorRunning);
    return;
  }
  if (!resolved || behavior == nullptr ||
      (behavior->getChunkType() != kQdChunkTypeButton &&
       behavior->getChunkType() != kQdChunkTypeStack)) {
    // Clears whatever status the evaluation left, so that the not-found error is thrown from a
    // normal state.
    ctx->setStatus(kQdExecStatusNormal);
    ctx->throwError(kErrorBehaviorNotFound);
    return;
  }
  // If A already uses B, giving B the behavior A walks from A to B and is refused with 678.
  if (ReachesObject(behavior, object)) {
    ctx->throwError(kErrorBehaviorCycle);
    return;
  }
  bool isStack = behavior->getChunkType() == kQdChunkTypeStack;
  QdObject *stack = isStack ? behavior : behavior->getStack().get();
  QdNameRef stackName =
      stack != nullptr && stack->getName() != nullptr ? stack->getName() : kQdEmptyName;
  bool done = object->setParentScriptRef(isStack ? 0 : behavior->id, stackName) &&
              gPropertyServices->bindBehavior(object, behavior);
  // An object that is itself a behavior has users whose inherited chain just changed, so they are
  // updated after the bind.
  if (done && (object->miscFlags & kQdMiscFlagIsBehavior) != 0)
    done = gPropertyServices->updateBehaviorUsers(object);
  if (!done) ctx->setStatus(kQdExecStatusError);
}
