// The objects the pointer names for chunk expressions: the stack under the pointer, the stack
// last clicked in, and the control the pointer is over, from the state input delivery keeps.
#include "engine/app/input.h"
#include "engine/object/object.h"
#include "engine/script/script.h"
#include "engine/stack/stack.h"

namespace {

bool FindPointerObject(QdExecContext &, uint16_t source_kind, uint16_t, QdObjectPtr &r_object) {
  QdObject *object = nullptr;
  if (source_kind == kQdChunkSourceClickStack) {
    object = gClickStack.get();
  } else if (source_kind == kQdChunkSourceMouseStack) {
    object = gMouseStack.get();
  } else if (QdObject *stack = gMouseStack.get(); stack != nullptr) {
    // The mouse functions name the control the pointer is within, only while it is over a
    // stack and that control belongs to it.
    QdObject *control = gMouseControl.get();
    if (control != nullptr && QdObjectFindStack(control) == QdObjectFindStack(stack))
      object = control;
  }
  if (object == nullptr) return false;
  r_object = {object, 0};
  return true;
}

}  // namespace

void QdInputInstallPointerObjects() {
  gChunkPointerObjectFinder = FindPointerObject;
}
