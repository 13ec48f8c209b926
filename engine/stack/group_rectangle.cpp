// Setting a group's rectangle: the children follow a move of the group, so dragging, undoing
// and duplicating a group moves what it shows. Headless there are no scrollbar objects to lay
// out, so only rectangles and scroll offsets change.
#include "engine/stack/group.h"

namespace {

constexpr uint32_t kPropertyLocation = 259;

// Moves every descendant, nested groups' contents included, without any of them laying its
// group out again: the tree moves as one.
void OffsetChildren(QdGroup *group, int32_t dx, int32_t dy) {
  for (QdObject *child : QdListRange<QdObject>(group->children)) {
    child->rect = QdRectangleOffset(child->rect, dx, dy);
    child->updateNativeLayerGeometry();
    child->markPropertyChanged(kPropertyLocation);
    if (child->getChunkType() == kQdChunkTypeGroup) {
      QdGroup *nested = static_cast<QdGroup *>(child);
      nested->contentBounds = QdRectangleOffset(nested->contentBounds, dx, dy);
      OffsetChildren(nested, dx, dy);
    }
  }
}

}  // namespace

void QdGroup::setRectangle(const QdRectangle &rectangle) {
  const QdRectangle old = rect;
  const bool resized = rectangle.width != old.width || rectangle.height != old.height;
  const bool corner_moved = rectangle.x + rectangle.width != old.x + old.width ||
                            rectangle.y + rectangle.height != old.y + old.height;
  const bool has_scrollbar = getFlag(kQdGroupFlagHScrollbar | kQdGroupFlagVScrollbar);
  const bool edge_drag = (state & kQdControlStateResizing) != 0;
  if (children != nullptr) {
    if (corner_moved && !edge_drag) {
      const int32_t dx = rectangle.x - old.x, dy = rectangle.y - old.y;
      OffsetChildren(this, dx, dy);
      contentBounds = QdRectangleOffset(contentBounds, dx, dy);
    } else if (has_scrollbar) {
      // The top-left corner moved alone: the children stay where they are on screen.
      hScroll += old.x - rectangle.x;
      vScroll += old.y - rectangle.y;
    }
  }
  rect = rectangle;
  if (resized && (state & kQdGroupStateResizing) == 0 &&
      hasHandlerInChain(kQdHandlerFlagResizeControl)) {
    state |= kQdGroupStateResizing;
    QdObjectSendMessage(this, QdNAME("resizeControl"));
    state &= ~kQdGroupStateResizing;
  }
  updateParentGroupBounds();
}
