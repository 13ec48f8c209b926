// Object states, grab and the object selection (see exec_editing.h).
#include "engine/commands/exec_editing.h"

#include <algorithm>

#include "engine/text/text.h"

namespace {

constexpr uint16_t kErrorSelectNotOpen = 93;
constexpr uint32_t kPrepositionAfter = 1;
constexpr uint32_t kPrepositionBefore = 4;

void SetState(QdExecContext &ctx, const QdObjectPtr &object, uint32_t property, bool value) {
  object.object->setPropertyToBool(&ctx, object.partId, property, false, value);
}

// The field takes the focus with its selection; when its window cannot give it the focus (a
// stack in the background, a display without input), the range is still its selection.
void SelectFieldRange(QdField *field, int32_t from, int32_t to) {
  field->setSelection(from, to, true, true);
  if (!gActiveField.refersTo(field)) field->setSelection(from, to, false, true);
}

bool IsOpenOrTemplate(const QdObject *object) {
  return object->getOpenCount() != 0 || object->id == 0;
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
  // The field holding the text selection loses it, and its card gives up the keyboard focus.
  auto *field = dynamic_cast<QdField *>(gActiveField.get());
  if (field == nullptr) return;
  QdObjectHandle held(field);
  field->unselect(true, true);
  QdObject *card = held.isValid() ? field->getCard(0) : nullptr;
  if (card != nullptr && card->getOpenCount() != 0) card->releaseKeyFocus();
}

void QdExecInterfaceSelectAllTextOfField(QdExecContext &ctx, const QdObjectPtr &field) {
  // A field on a card not shown has no text to select; a template is let through.
  if (!IsOpenOrTemplate(field.object)) {
    ctx.throwError(kErrorSelectNotOpen);
    return;
  }
  SelectFieldRange(static_cast<QdField *>(field.object), 0, INT32_MAX);
}

void QdExecInterfaceSelectTextOfField(QdExecContext &, uint32_t preposition,
                                      const QdChunkObjectRange &chunk) {
  int32_t from = int32_t(std::min<uint32_t>(chunk.start, INT32_MAX));
  int32_t to = int32_t(std::min<uint32_t>(std::max(chunk.finish, chunk.start), INT32_MAX));
  if (preposition == kPrepositionAfter) from = to;
  if (preposition == kPrepositionBefore) to = from;
  SelectFieldRange(static_cast<QdField *>(chunk.object.object), from, to);
}

void QdExecInterfaceSelectObjects(QdExecContext &ctx, const QdObjectPtr *objects, uint32_t count) {
  bool refused = false;
  for (uint32_t i = 0; i < count; ++i) {
    QdObject *object = objects[i].object;
    if (!IsOpenOrTemplate(object)) {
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
