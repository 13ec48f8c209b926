// The engine's side of the clipboard benchmark: "clipboard_copy_engine TEXT PNG" copies the
// text of the UTF-8 file and the PNG file's image through the engine's clipboard on the desktop
// (as `set the clipboardData` does, under one lock so they publish once) at each "copy" line
// on its input, answering "copied", and serves other programs' reads until "quit" or the end
// of its input.
#include <gtk/gtk.h>
#include <stdio.h>
#include <string.h>

#include "foundation/foundation.h"
#include "platform/linux-ui/linux_ui.h"

namespace {

struct Copier {
  QdClipboard *board;
  QdAutoRef<QdStringRef> text;
  QdAutoRef<QdDataRef> image;
};

bool Copy(Copier *copier) {
  QdClipboard *board = copier->board;
  if (!board->lock(true)) return false;
  const bool added =
      board->clear() && board->addText(copier->text) && board->addImage(copier->image);
  return board->unlock() && added;
}

gboolean OnCommand(GIOChannel *input, GIOCondition, gpointer data) {
  gchar *line = nullptr;
  const bool more =
      g_io_channel_read_line(input, &line, nullptr, nullptr, nullptr) == G_IO_STATUS_NORMAL &&
      strcmp(line, "quit\n") != 0;
  g_free(line);
  if (!more) {
    gtk_main_quit();
    return FALSE;
  }
  fputs(Copy(static_cast<Copier *>(data)) ? "copied\n" : "failed\n", stdout);
  fflush(stdout);
  return TRUE;
}

// The file's bytes as a string or data value; false when it cannot be read.
bool ReadFile(const char *path, QdStringRef *r_text, QdDataRef *r_data) {
  gchar *bytes = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(path, &bytes, &length, nullptr)) return false;
  const auto *start = reinterpret_cast<const uint8_t *>(bytes);
  const bool made =
      r_text != nullptr
          ? QdStringCreateWithBytes(start, uint32_t(length), kQdStringEncodingUTF8, false, r_text)
          : QdDataCreateWithBytes(start, uint32_t(length), r_data);
  g_free(bytes);
  return made;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3 || !gtk_init_check(&argc, &argv) || !QdInitialize()) return 2;
  Copier copier{new QdClipboard(QdGtkRawClipboardCreate()), {}, {}};
  if (!ReadFile(argv[1], &copier.text, nullptr) || !ReadFile(argv[2], nullptr, &copier.image))
    return 2;
  GIOChannel *input = g_io_channel_unix_new(0);
  g_io_add_watch(input, GIOCondition(G_IO_IN | G_IO_HUP), OnCommand, &copier);
  gtk_main();
  g_io_channel_unref(input);
  delete copier.board;
  copier.text.reset();
  copier.image.reset();
  QdFinalize();
  return 0;
}
