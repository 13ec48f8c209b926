// The desktop clipboard on a private Xvfb: text the engine copies is read as UTF-8 by another
// process, a plain GTK client, and the text that client then offers is what the engine reads.
#include "platform/linux-ui/linux_ui.h"

#include <fcntl.h>
#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tests/platform/linux-ui/clipboard_support.h"
#include "tests/support/xvfb.h"

namespace {

// The other program: reads the clipboard's text, answers it on a line, then offers text of its
// own and keeps serving it until told to stop.
[[noreturn]] void RunPeer(int commands, int answers) {
  char go;
  if (read(commands, &go, 1) != 1 || !gtk_init_check(nullptr, nullptr)) _exit(2);
  GtkClipboard *clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  gchar *text = gtk_clipboard_wait_for_text(clipboard);
  const std::string line = std::string(text != nullptr ? text : "<none>") + "\n";
  g_free(text);
  if (write(answers, line.data(), line.size()) < 0) _exit(3);
  gtk_clipboard_set_text(clipboard, "from the peer \xe2\x9c\x93", -1);
  if (write(answers, "set\n", 4) < 0) _exit(3);
  fcntl(commands, F_SETFL, O_NONBLOCK);
  for (int i = 0; i < 2000 && read(commands, &go, 1) != 1; ++i) {
    while (gtk_events_pending()) gtk_main_iteration_do(false);
    usleep(5000);
  }
  _exit(0);
}

// One line from the peer, while this process keeps answering its clipboard requests.
std::string ReadLineServing(int answers) {
  std::string line;
  for (int i = 0; i < 2000; ++i) {
    while (gtk_events_pending()) gtk_main_iteration_do(false);
    pollfd fd = {answers, POLLIN, 0};
    if (poll(&fd, 1, 5) != 1) continue;
    char c;
    if (read(answers, &c, 1) != 1) break;
    if (c == '\n') return line;
    line += c;
  }
  return line + "<timeout>";
}

TEST(GtkClipboardTest, TextCrossesToAnotherProgramAndBack) {
  if (!QdTestXvfb::Start()) GTEST_SKIP() << "no X server could start";
  int commands[2], answers[2];
  ASSERT_EQ(pipe(commands), 0);
  ASSERT_EQ(pipe(answers), 0);
  const pid_t peer = fork();
  ASSERT_GE(peer, 0);
  if (peer == 0) RunPeer(commands[0], answers[1]);

  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  QdClipboard board(QdGtkRawClipboardCreate());
  ASSERT_TRUE(board.addText(ClipString("caf\xc3\xa9 from the engine")));
  EXPECT_TRUE(board.isOwned());
  ASSERT_EQ(write(commands[1], "g", 1), 1);
  EXPECT_EQ(ReadLineServing(answers[0]), "caf\xc3\xa9 from the engine");
  EXPECT_EQ(ReadLineServing(answers[0]), "set");

  // The peer took the clipboard: the next read wraps its offer.
  QdAutoRef<QdStringRef> text;
  ASSERT_TRUE(board.copyText(&text));
  EXPECT_EQ(ClipText(text), "from the peer \xe2\x9c\x93");
  EXPECT_TRUE(board.getRawClipboard()->holdsExternalData());
  EXPECT_FALSE(board.isOwned());

  ASSERT_EQ(write(commands[1], "q", 1), 1);
  int status = 0;
  waitpid(peer, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
