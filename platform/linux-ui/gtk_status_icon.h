// The status icon on the GTK display: a GtkStatusIcon with its tooltip and a GtkMenu built from
// the parsed menu text, both made anew on every configuration and the old ones destroyed.
#pragma once

#include <functional>

#include "platform/linux-ui/display_device.h"

typedef struct _GtkWidget GtkWidget;

// A popup menu of the items: "-" a separator, disabled items insensitive, children a submenu;
// activating an item calls the handler with its command id. The caller owns the menu (a
// floating reference sunk here, destroyed with gtk_widget_destroy).
GtkWidget *QdGtkStatusMenuCreate(const std::vector<QdStatusMenuItem> &items,
                                 std::function<void(uint32_t)> *handler);

class QdGtkStatusIcon {
 public:
  explicit QdGtkStatusIcon(std::function<void(const QdUiStatusIconEvent &)> deliver)
      : deliver_(std::move(deliver)) {}
  ~QdGtkStatusIcon() { configure(nullptr); }
  QdGtkStatusIcon(const QdGtkStatusIcon &) = delete;
  QdGtkStatusIcon &operator=(const QdGtkStatusIcon &) = delete;

  void configure(const QdUiStatusIcon *icon);
  // For tests: the GtkStatusIcon and the menu shown, null without them.
  void *getNativeIcon() const { return icon_; }
  GtkWidget *getMenu() const { return menu_; }
  // What the desktop's button events on the icon come to.
  void buttonPressed(uint32_t gdk_button, bool double_click);
  void buttonReleased(uint32_t gdk_button);

 private:
  std::function<void(const QdUiStatusIconEvent &)> deliver_;
  std::function<void(uint32_t)> pick_;
  void *icon_ = nullptr;  // GtkStatusIcon, deprecated in GTK 3 and kept out of this header
  GtkWidget *menu_ = nullptr;
};
