/* The plain GTK side of the clipboard benchmark. "copy TEXT PNG" puts the bytes of the two
 * files on the CLIPBOARD selection as UTF-8 text and image/png at each "copy" line on its
 * input, answering "copied"; "read" answers each "read" line with the byte counts of the
 * clipboard's text and PNG image, read as another program does. Both stop at "quit" or at the
 * end of their input. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <string.h>

static gchar *text_bytes, *png_bytes;
static gsize text_length, png_length;

enum { kTextInfo, kPngInfo };

static void Serve(GtkClipboard *clipboard, GtkSelectionData *selection, guint info, gpointer data) {
  (void)clipboard;
  (void)data;
  if (info == kTextInfo)
    gtk_selection_data_set_text(selection, text_bytes, (gint)text_length);
  else
    gtk_selection_data_set(selection, gtk_selection_data_get_target(selection), 8,
                           (const guchar *)png_bytes, (gint)png_length);
}

static void Copy(void) {
  GtkTargetList *list = gtk_target_list_new(NULL, 0);
  gtk_target_list_add_text_targets(list, kTextInfo);
  gtk_target_list_add(list, gdk_atom_intern_static_string("image/png"), 0, kPngInfo);
  gint count = 0;
  GtkTargetEntry *targets = gtk_target_table_new_from_list(list, &count);
  gtk_clipboard_set_with_data(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), targets, (guint)count,
                              Serve, NULL, NULL);
  gtk_target_table_free(targets, count);
  gtk_target_list_unref(list);
  fputs("copied\n", stdout);
}

static void Read(void) {
  GtkClipboard *clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  gchar *text = gtk_clipboard_wait_for_text(clipboard);
  GtkSelectionData *png =
      gtk_clipboard_wait_for_contents(clipboard, gdk_atom_intern_static_string("image/png"));
  printf("%zu %d\n", text != NULL ? strlen(text) : (size_t)0,
         png != NULL ? gtk_selection_data_get_length(png) : -1);
  g_free(text);
  if (png != NULL) gtk_selection_data_free(png);
}

static gboolean OnCommand(GIOChannel *input, GIOCondition condition, gpointer data) {
  (void)condition;
  gboolean reading = GPOINTER_TO_INT(data);
  gchar *line = NULL;
  if (g_io_channel_read_line(input, &line, NULL, NULL, NULL) != G_IO_STATUS_NORMAL ||
      strcmp(line, "quit\n") == 0) {
    g_free(line);
    gtk_main_quit();
    return FALSE;
  }
  if (reading)
    Read();
  else
    Copy();
  fflush(stdout);
  g_free(line);
  return TRUE;
}

int main(int argc, char **argv) {
  if (!gtk_init_check(&argc, &argv)) return 2;
  const gboolean reading = argc == 2 && strcmp(argv[1], "read") == 0;
  if (!reading && (argc != 4 || strcmp(argv[1], "copy") != 0 ||
                   !g_file_get_contents(argv[2], &text_bytes, &text_length, NULL) ||
                   !g_file_get_contents(argv[3], &png_bytes, &png_length, NULL)))
    return 2;
  GIOChannel *input = g_io_channel_unix_new(0);
  g_io_add_watch(input, G_IO_IN | G_IO_HUP, OnCommand, GINT_TO_POINTER(reading));
  gtk_main();
  g_io_channel_unref(input);
  g_free(text_bytes);
  g_free(png_bytes);
  return 0;
}
