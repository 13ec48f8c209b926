// GTK drag-and-drop for the windows of the GTK display: each window's drawing area is a drop
// target whose drags reach the engine through a drop target of ours, with the other
// program's offer on the drag board, read when asked; and a drag out of a window offers the
// drag board's own item, runs until it ends and answers the engine's drag action.
#pragma once

#include <gtk/gtk.h>

#include <map>
#include <memory>
#include <string>

#include "graphics/graphics.h"
#include "platform/linux-ui/drag_drop.h"

class QdGtkDragSupport {
 public:
  QdGtkDragSupport();
  ~QdGtkDragSupport();
  QdGtkDragSupport(const QdGtkDragSupport &) = delete;
  QdGtkDragSupport &operator=(const QdGtkDragSupport &) = delete;

  // Who hears the drags over our windows, and the drag board they show their offers on; a
  // null sink refuses every drag.
  void setTarget(QdUiDragSink *sink, QdRawClipboardBase *drag_board);
  // Makes a window's widgets the drag source and the drop target (its top level: GTK finds
  // drop targets from the top down, and overlays above the content would hide a deeper one);
  // detach before they go.
  void attach(GtkWidget *source, GtkWidget *target, uint32_t window);
  void detach(uint32_t window);
  // Runs a drag out of the window (the press that began it as the trigger, or null) with the
  // drag board's item and the image, whose pixel (offset_x, offset_y) is under the pointer.
  uint32_t run(uint32_t window, uint32_t allowed_actions, GdkEvent *trigger, const QdGRaster *image,
               int32_t offset_x, int32_t offset_y);

  struct Area;
  struct Outgoing;

 private:
  QdUiDragSink *sink_ = nullptr;
  QdRawClipboardBase *board_ = nullptr;
  std::map<uint32_t, std::unique_ptr<Area>> areas_;
};

// GDK's drag actions and the desktop drop effects of the drop target.
uint32_t QdGtkDropEffectsFromActions(GdkDragAction actions);
GdkDragAction QdGtkActionsFromDropEffects(uint32_t effects);
