// The GTK status icon and its popup menu.
#include "platform/linux-ui/gtk_status_icon.h"

#include <gtk/gtk.h>

#include <algorithm>

namespace {

// GDK's buttons (1 left, 2 middle, 3 right) as the engine counts them (1 left, 2 right,
// 3 middle).
uint32_t EngineButton(uint32_t gdk_button) {
  // Any other button counts as left, so GDK button 8 is reported as 1.
  return gdk_button == 3 ? 2 : gdk_button == 2 ? 3 : 1;
}

// The menu is built depth first, and submenus share the same handler. Only the handler's address
// goes into the signals, so the function object must stay in place as long as the menu lives.
void AddItems(GtkWidget *menu, const std::vector<QdStatusMenuItem> &items,
              std::function<void(uint32_t)> *handler) {
  for (const QdStatusMenuItem &item : items) {
    GtkWidget *widget = item.separator ? gtk_separator_menu_item_new()
                                       : gtk_menu_item_new_with_label(item.label.c_str());
    gtk_widget_set_sensitive(widget, !item.disabled);
    // An item with children opens its submenu and gets no activate signal, so its own command id
    // is not delivered.
    if (!item.children.empty()) {
      GtkWidget *submenu = gtk_menu_new();
      AddItems(submenu, item.children, handler);
      gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), submenu);
    } else if (!item.separator) {
      // The id is stored in the pointer value itself, so there is nothing to allocate or free.
      g_object_set_data(G_OBJECT(widget), "qd-command-id", GUINT_TO_POINTER(item.command_id));
      g_signal_connect(widget, "activate", G_CALLBACK(+[](GtkMenuItem *self, gpointer data) {
                         auto *pick = static_cast<std::function<void(uint32_t)> *>(data);
                         const uint32_t id = GPOINTER_TO_UINT(
                             g_object_get_data(G_OBJECT(self), "qd-command-id"));
                         if (*pick) (*pick)(id);
                       }),
                       handler);
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), widget);
    // GTK 3 widgets start hidden, so an item that is not shown would be missing from the popup.
    gtk_widget_show(widget);
  }
}

}  // namespace

GtkWidget *QdGtkStatusMenuCreate(const std::vector<QdStatusMenuItem> &items,
                                 std::function<void(uint32_t)> *handler) {
  GtkWidget *menu = gtk_menu_new();
  g_object_ref_sink(menu);
  AddItems(menu, items, handler);
  return menu;
}

G_GNUC_BEGIN_IGNORE_DEPRECATIONS

void QdGtkStatusIcon::configure(const QdUiStatusIcon *icon) {
  // The old icon and menu go every time, so reconfiguring leaks neither.
  if (menu_ != nullptr) {
    // Destroying takes the menu and its items apart; the unref then gives back the reference sunk
    // at creation.
    gtk_widget_destroy(menu_);
    g_object_unref(menu_);
    menu_ = nullptr;
  }
  if (icon_ != nullptr) {
    // The handlers carry this object's address, so they go first in case something else still
    // holds the icon.
    g_signal_handlers_disconnect_by_data(icon_, this);
    gtk_status_icon_set_visible(GTK_STATUS_ICON(icon_), FALSE);
    g_object_unref(icon_);
    icon_ = nullptr;
  }
  // The destructor comes through here with null to take everything down.
  if (icon == nullptr || icon->width == 0 || icon->height == 0) return;
  // The words are opaque or premultiplied ARGB; GdkPixbuf wants straight RGBA bytes.
  GdkPixbuf *pixbuf =
      gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, int(icon->width), int(icon->height));
  if (pixbuf == nullptr) return;
  guchar *bytes = gdk_pixbuf_get_pixels(pixbuf);
  // Rows may be padded, so they are stepped by the stride and not by width * 4.
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  for (uint32_t y = 0; y < icon->height; ++y) {
    for (uint32_t x = 0; x < icon->width; ++x) {
      const uint32_t word = icon->pixels[size_t(y) * icon->width + x];
      const uint32_t alpha = word >> 24;
      guchar *p = bytes + size_t(y) * size_t(stride) + x * 4;
      for (int c = 0; c < 3; ++c) {
        const uint32_t value = (word >> (16 - 8 * c)) & 0xFF;
        // Undoes the premultiplying with rounding: alpha 128 and value 64 give (16320 + 64) / 128
        // = 128. Alpha 0 would divide by zero, and the cap holds a colour larger than its alpha to
        // 255.
        p[c] = guchar(alpha == 0 ? 0 : std::min<uint32_t>(255, (value * 255 + alpha / 2) / alpha));
      }
      p[3] = guchar(alpha);
    }
  }
  GtkStatusIcon *status = gtk_status_icon_new_from_pixbuf(pixbuf);
  // The status icon holds its own reference to the pixbuf.
  g_object_unref(pixbuf);
  icon_ = status;
  gtk_status_icon_set_tooltip_text(status, icon->tooltip.empty() ? nullptr : icon->tooltip.c_str());
  if (!icon->menu.empty()) {
    // Set before the menu is built and kept as a member, because the items hold its address.
    pick_ = [this](uint32_t id) {
      deliver_(QdUiStatusIconEvent{QdUiStatusIconEvent::kMenuPick, 0, id});
    };
    menu_ = QdGtkStatusMenuCreate(icon->menu, &pick_);
  }
  g_signal_connect(status, "button-press-event",
                   G_CALLBACK(+[](GtkStatusIcon *, GdkEventButton *event, gpointer data) {
                     // GDK sends an ordinary press for the second click before the double press,
                     // so both arrive here.
                     static_cast<QdGtkStatusIcon *>(data)->buttonPressed(
                         event->button, event->type == GDK_2BUTTON_PRESS);
                     return TRUE;
                   }),
                   this);
  g_signal_connect(status, "button-release-event",
                   G_CALLBACK(+[](GtkStatusIcon *, GdkEventButton *event, gpointer data) {
                     static_cast<QdGtkStatusIcon *>(data)->buttonReleased(event->button);
                     return TRUE;
                   }),
                   this);
  gtk_status_icon_set_visible(status, TRUE);
}

void QdGtkStatusIcon::buttonPressed(uint32_t gdk_button, bool double_click) {
  const uint32_t button = EngineButton(gdk_button);
  if (double_click) {
    deliver_(QdUiStatusIconEvent{QdUiStatusIconEvent::kDoubleClick, button, 0});
    return;
  }
  // A single left or middle press delivers nothing; those buttons are reported on release.
  if (button != 2 || menu_ == nullptr) return;
  deliver_(QdUiStatusIconEvent{QdUiStatusIconEvent::kMenuRequest, button, 0});
  // The handler may have configured the icon again, menu and all.
  if (menu_ != nullptr) gtk_menu_popup_at_pointer(GTK_MENU(menu_), nullptr);
}

void QdGtkStatusIcon::buttonReleased(uint32_t gdk_button) {
  deliver_(QdUiStatusIconEvent{QdUiStatusIconEvent::kRelease, EngineButton(gdk_button), 0});
}

G_GNUC_END_IGNORE_DEPRECATIONS
