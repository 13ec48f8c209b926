// The shown toplevel window of a GTK type, for tests that answer a modal dialog from a
// scheduled callback.
#pragma once

#include <gtk/gtk.h>

// The first visible toplevel of the type, or null.
inline GtkWidget *QdTestFindToplevel(GType type) {
  GtkWidget *found = nullptr;
  GList *windows = gtk_window_list_toplevels();
  for (GList *item = windows; item != nullptr && found == nullptr; item = item->next)
    if (G_TYPE_CHECK_INSTANCE_TYPE(item->data, type) &&
        gtk_widget_get_visible(GTK_WIDGET(item->data)))
      found = GTK_WIDGET(item->data);
  g_list_free(windows);
  return found;
}
