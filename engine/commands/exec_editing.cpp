// Object states, grab and the object selection (see exec_editing.h).
#include "engine/commands/exec_editing.h"

namespace {

constexpr uint16_t kErrorSelectNotOpen = 93;

void SetState(QdExecContext &ctx, const QdObjectPtr &object, uint32_t property, bool value) {
  object.object->setPropertyToBool(&ctx, object.partId, property, false, value);
}

}  // namespace

void QdExecInterfaceHiliteObject(QdExecContext &ctx, const QdObjectPtr &object) {
  SetState(ctx, object, kQdPropertyIdHilite, true);
}

void QdExecInterfaceUnhiliteObject(QdExecContext &ctx, const QdObjectPtr &object) {
  SetState(ctx, object, kQdPropertyIdHilite, false);
}

void QdExecInterfaceEnableObject(QdExecContext &ctx, const QdObjectPtr &object) {
  SetState(ctx, object, kQdPropertyIdDisabled, false);
}

void QdExecInterfaceDisableObject(QdExecContext &ctx, const QdObjectPtr &object) {
  SetState(ctx, object, kQdPropertyIdDisabled, true);
}

void QdExecInterfaceGrab(QdExecContext &, QdObject *object) {
  // Only a press starts the drag; the pointer's moves then carry the control, held where it
  // was pressed.
  if (QdControl *control = object->asControl()) control->startGrab();
}

void QdExecInterfaceSelectEmpty(QdExecContext &) {
  gSelection.clear(true);
}

void QdExecInterfaceSelectObjects(QdExecContext &ctx, const QdObjectPtr *objects,
                                  uint32_t count) {
  bool refused = false;
  for (uint32_t i = 0; i < count; ++i) {
    QdObject *object = objects[i].object;
    if (object->getOpenCount() == 0 && object->id != 0) {
      ctx.throwError(kErrorSelectNotOpen);
      ctx.setStatus(kQdExecStatusNormal);
      refused = true;
      continue;
    }
    if (i == 0) gSelection.clear(false);
    gSelection.add(object, true);
  }
  if (refused) ctx.setStatus(kQdExecStatusError);
}
