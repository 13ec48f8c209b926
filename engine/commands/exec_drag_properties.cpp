// The drag properties (see exec_drag_properties.h). A drop is accepted while the action is not
// none, and accepting one asks for a copy. The image offset reads empty while no drag image is
// set, and a write without a point keeps the offset as it was.
#include "engine/commands/exec_drag_properties.h"

#include "engine/properties/properties.h"
#include "engine/stack/stack.h"

namespace {

void GetAcceptDrop(QdExecContext *, void *, void *r_value) {
  *(bool *)r_value = gDragAction != 0;
}
void SetAcceptDrop(QdExecContext *, void *, const void *value) {
  gDragAction = *(const bool *)value ? kQdDragActionCopy : 0;
}

void GetDragAction(QdExecContext *, void *, void *r_value) {
  *(uint32_t *)r_value = gDragAction;
}
void SetDragAction(QdExecContext *, void *, const void *value) {
  gDragAction = *(const uint32_t *)value;
}

void GetAllowableDragActions(QdExecContext *, void *, void *r_value) {
  *(uint32_t *)r_value = gAllowableDragActions;
}
void SetAllowableDragActions(QdExecContext *, void *, const void *value) {
  gAllowableDragActions = *(const uint32_t *)value;
}

void GetDragImage(QdExecContext *, void *, void *r_value) {
  *(uint32_t *)r_value = gDragImage;
}
void SetDragImage(QdExecContext *, void *, const void *value) {
  gDragImage = *(const uint32_t *)value;
}

// An optional value: the getter clears the pointer it is handed to answer empty.
void GetDragImageOffset(QdExecContext *, void *, void *r_value) {
  void **out = (void **)r_value;
  if (gDragImage == 0) {
    *out = nullptr;
    return;
  }
  *(QdPoint *)*out = gDragImageOffset;
}
void SetDragImageOffset(QdExecContext *, void *, const void *value) {
  if (value != nullptr) gDragImageOffset = *(const QdPoint *)value;
}

}  // namespace

void QdExecDragPropertiesInstall() {
  static const QdGlobalPropertyWorkers kRows[] = {
      {kQdPropertyIdAcceptdrop, GetAcceptDrop, SetAcceptDrop},
      {kQdPropertyIdDragaction, GetDragAction, SetDragAction},
      {kQdPropertyIdAllowabledragactions, GetAllowableDragActions, SetAllowableDragActions},
      {kQdPropertyIdDragimage, GetDragImage, SetDragImage},
      {kQdPropertyIdDragimageoffset, GetDragImageOffset, SetDragImageOffset},
  };
  QdGlobalPropertyInstallWorkers(kRows);
}
