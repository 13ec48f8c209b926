// Setting a group's rectangle: the children follow a move of the group, so dragging, undoing
// and duplicating a group moves what it shows, and the group's own scroll bars are laid out
// again.
#include "engine/stack/group.h"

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
      moveChildren(dx, dy);
      contentBounds = QdRectangleOffset(contentBounds, dx, dy);
    } else if (has_scrollbar) {
      // The top-left corner moved alone: the children stay where they are on screen.
      hScroll += old.x - rectangle.x;
      vScroll += old.y - rectangle.y;
    }
  }
  rect = rectangle;
  layoutScrollbars();
  if (resized && (state & kQdGroupStateResizing) == 0 &&
      hasHandlerInChain(kQdHandlerFlagResizeControl)) {
    state |= kQdGroupStateResizing;
    QdObjectSendMessage(this, QdNAME("resizeControl"));
    state &= ~kQdGroupStateResizing;
  }
  updateParentGroupBounds();
}
