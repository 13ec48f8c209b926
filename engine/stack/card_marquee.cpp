// The pointer tool's marquee: as it grows and shrinks, each control it comes to enclose (or,
// under the intersect selection mode, to touch) joins the selection and each it leaves goes;
// with selectGroupedControls on, the controls inside groups are judged one by one.
#include "engine/stack/card.h"
#include "engine/stack/group.h"
#include "engine/stack/selection.h"
#include "engine/stack/stack_events.h"

namespace {

bool IsInside(QdControl *control, const QdRectangle &area) {
  if (gStackEventServices->getSelectionMode() == kQdSelectionModeIntersect) {
    if (control->rect.width == 0 || control->rect.height == 0)
      return QdRectangleTouches(control->rect, area);
    return control->isInRectangle(area);
  }
  return QdRectangleIsInside(control->rect, area);
}

QdRectangle ClipTo(const QdRectangle &rect, const QdRectangle &bounds) {
  return QdRectangleIntersect(rect, bounds);
}

}  // namespace

void QdCard::updateMarqueeSelection(QdControl *control, const QdRectangle &oldRect,
                                    const QdRectangle &newRect) {
  const bool isGroup = control->getChunkType() == kQdChunkTypeGroup;
  if (!control->isSelectable(false) && !(isGroup && gSelectGroupedControls)) return;
  if (isGroup && gSelectGroupedControls) {
    QdGroup *group = static_cast<QdGroup *>(control);
    if (group->children == nullptr || !group->isVisible(false) ||
        group->getFlag(kQdGroupFlagSelectGroup))
      return;
    const QdRectangle oldClip = ClipTo(oldRect, group->rect);
    const QdRectangle newClip = ClipTo(newRect, group->rect);
    QdObjectHandle self(this);
    for (QdObject *child : QdListRange<QdObject>(group->children)) {
      QdControl *childControl = child->asControl();
      if (childControl == nullptr || !QdRectangleTouches(child->rect, group->rect)) continue;
      updateMarqueeSelection(childControl, oldClip, newClip);
      if (!self.isValid()) return;
    }
    return;
  }
  const bool wasInside = IsInside(control, oldRect);
  const bool isInside = IsInside(control, newRect);
  if (wasInside == isInside) return;
  if (isInside)
    gSelection.add(control, true);
  else
    gSelection.remove(control, true);
  if (selectionNotified == 0) {
    selectionNotified = 1;
    QdObjectSendMessage(this, gNameObjectSelectionStarted);
  }
}
