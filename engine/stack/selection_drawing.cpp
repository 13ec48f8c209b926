// The selection of a control as the card's foreground shows it: the marquee round the
// selected control and its eight handles, drawn as filled circles, stippled while its
// location is locked. A group shows its children's selections beneath its own.
#include "engine/render/render.h"
#include "engine/stack/card_render.h"
#include "engine/stack/group.h"
#include "engine/stack/object_drawing.h"

bool gSelectionHidden = false;

namespace {

constexpr uint16_t kFillSolid = 0;
constexpr uint16_t kFillStippled = 2;

void DrawHandles(QdControl *control, QdDrawContext *context) {
  context->setOpacity(255);
  context->setQuality(1);
  context->setFunction(kQdInkSrcCopy);
  QdDrawMarquee(context, control->rect);
  const bool locked = control->getFlag(kQdObjectFlagLockLocation);
  context->setFillStyle(locked ? kFillStippled : kFillSolid, nullptr, 0, 0);
  context->setForeground(gSelectionHandleDrawColor);
  QdRectangle handles[8];
  QdControl::computeHandleRects(control->rect, handles);
  for (const QdRectangle &handle : handles) context->fillArc(handle, 0, 360, false);
  if (locked) context->setFillStyle(kFillSolid, nullptr, 0, 0);
  context->setQuality(0);
}

}  // namespace

void QdControlDrawSelection(QdControl *control, QdDrawContext *context) {
  if (QdGroup *group = QdGroupFromObject(control)) {
    for (QdObject *child : QdListRange<QdObject>(group->children)) {
      QdControl *shown = child->asControl();
      if (shown != nullptr && shown->isShown()) QdControlDrawSelection(shown, context);
    }
  }
  if (control->getStateFlag(kQdObjectStateSelected) && !gSelectionHidden)
    DrawHandles(control, context);
}
