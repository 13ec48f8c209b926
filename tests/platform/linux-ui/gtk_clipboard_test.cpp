// The desktop clipboard on a private Xvfb: text the engine copies is read as UTF-8 by another
// process, a plain GTK client, and what that client then offers under each common target is
// what the engine reads.
#include "platform/linux-ui/linux_ui.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tests/platform/linux-ui/clipboard_support.h"
#include "tests/support/xvfb.h"

namespace {

// What the other program offers: one target and its bytes; no target offers the bytes as text.
struct Offer {
  const char *target;
  std::string bytes;
};

const std::string kPng("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);

const Offer kOffers[] = {
    {nullptr, "from the peer \xe2\x9c\x93"},
    {"text/html", "<b>Bold</b> html"},
    {"image/png", kPng},
    {"text/uri-list", "file:///tmp/a%20b\r\nfile:///tmp/c\r\n"},
    {"text/rtf", "{\\rtf1 plain}"},
};

void GetOffer(GtkClipboard *, GtkSelectionData *selection, guint info, gpointer) {
  const std::string &bytes = kOffers[info].bytes;
  gtk_selection_data_set(selection, gtk_selection_data_get_target(selection), 8,
                         reinterpret_cast<const guchar *>(bytes.data()), gint(bytes.size()));
}

void ClearOffer(GtkClipboard *, gpointer) {}

// The other program, forked before this process opens the display: on "r" it answers the
// clipboard's text on a line; on "o" and an offer's index it offers that and answers "set". It
// keeps serving its offer between commands and ends when the command pipe closes.
[[noreturn]] void RunPeer(int commands, int answers) {
  if (!gtk_init_check(nullptr, nullptr)) _exit(2);
  GtkClipboard *clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  fcntl(commands, F_SETFL, O_NONBLOCK);
  for (;;) {
    while (gtk_events_pending()) gtk_main_iteration_do(false);
    char command;
    const ssize_t got = read(commands, &command, 1);
    if (got == 0) _exit(0);
    if (got < 0) {
      usleep(5000);
      continue;
    }
    std::string line;
    if (command == 'r') {
      gchar *text = gtk_clipboard_wait_for_text(clipboard);
      line = std::string(text != nullptr ? text : "<none>") + "\n";
      g_free(text);
    } else {
      char index;
      while (read(commands, &index, 1) != 1) usleep(1000);
      const Offer &offer = kOffers[size_t(index)];
      if (offer.target == nullptr) {
        gtk_clipboard_set_text(clipboard, offer.bytes.data(), gint(offer.bytes.size()));
      } else {
        GtkTargetEntry entry = {const_cast<gchar *>(offer.target), 0, guint(index)};
        gtk_clipboard_set_with_data(clipboard, &entry, 1, GetOffer, ClearOffer, nullptr);
      }
      line = "set\n";
    }
    if (write(answers, line.data(), line.size()) < 0) _exit(3);
  }
}

class GtkClipboardTest : public testing::Test {
 protected:
  // The peer and the display are shared by the tests of this program; the peer is forked
  // before GTK opens the display here.
  static void SetUpTestSuite() {
    if (!QdTestXvfb::Start()) return;
    int commands[2], answers[2];
    if (pipe(commands) != 0 || pipe(answers) != 0) return;
    const pid_t peer = fork();
    if (peer == 0) {
      close(commands[1]);
      close(answers[0]);
      RunPeer(commands[0], answers[1]);
    }
    close(commands[0]);
    close(answers[1]);
    if (peer < 0) return;
    sPeer = peer;
    sCommands = commands[1];
    sAnswers = answers[0];
    sReady = gtk_init_check(nullptr, nullptr);
  }
  static void TearDownTestSuite() {
    if (sPeer <= 0) return;
    close(sCommands);
    int status = 0;
    waitpid(sPeer, &status, 0);
    sPeer = 0;
  }
  void SetUp() override {
    if (!sReady) GTEST_SKIP() << "no X server or peer";
  }

  // Sends a command and answers the peer's line, while this process keeps serving its own
  // clipboard requests.
  static std::string Ask(const std::string &command) {
    if (write(sCommands, command.data(), command.size()) != ssize_t(command.size())) return "<io>";
    std::string line;
    for (int i = 0; i < 2000; ++i) {
      while (gtk_events_pending()) gtk_main_iteration_do(false);
      pollfd fd = {sAnswers, POLLIN, 0};
      if (poll(&fd, 1, 5) != 1) continue;
      char c;
      if (read(sAnswers, &c, 1) != 1) break;
      if (c == '\n') return line;
      line += c;
    }
    return line + "<timeout>";
  }
  static std::string OfferCase(size_t index) { return Ask(std::string("o") + char(index)); }

  static inline pid_t sPeer = 0;
  static inline int sCommands = -1, sAnswers = -1;
  static inline bool sReady = false;
};

TEST_F(GtkClipboardTest, TextCrossesToAnotherProgramAndBack) {
  QdClipboard board(QdGtkRawClipboardCreate());
  ASSERT_TRUE(board.addText(ClipString("caf\xc3\xa9 from the engine")));
  EXPECT_TRUE(board.isOwned());
  EXPECT_EQ(Ask("r"), "caf\xc3\xa9 from the engine");
  ASSERT_EQ(OfferCase(0), "set");

  // The peer took the clipboard: the next read wraps its offer.
  QdAutoRef<QdStringRef> text;
  ASSERT_TRUE(board.copyText(&text));
  EXPECT_EQ(ClipText(text), "from the peer \xe2\x9c\x93");
  EXPECT_TRUE(board.getRawClipboard()->holdsExternalData());
  EXPECT_FALSE(board.isOwned());
}

// Each common target another program offers alone reads back as its form.
TEST_F(GtkClipboardTest, EachTargetOfAnotherProgramReadsAsItsForm) {
  QdClipboard board(QdGtkRawClipboardCreate());
  ASSERT_EQ(OfferCase(1), "set");
  ASSERT_TRUE(board.lockAndPull());
  EXPECT_TRUE(board.hasHtml());
  QdAutoRef<QdStringRef> html;
  ASSERT_TRUE(board.copyHtml(&html));
  EXPECT_NE(ClipText(html).find("<b>Bold</b> html"), std::string::npos) << ClipText(html);
  board.unlock();

  ASSERT_EQ(OfferCase(2), "set");
  ASSERT_TRUE(board.lockAndPull());
  EXPECT_TRUE(board.hasImage());
  QdAutoRef<QdDataRef> png;
  ASSERT_TRUE(board.copyPng(&png));
  EXPECT_EQ(ClipBytes(png), kPng);
  board.unlock();

  ASSERT_EQ(OfferCase(3), "set");
  ASSERT_TRUE(board.lockAndPull());
  EXPECT_TRUE(board.hasFileList());
  QdAutoRef<QdStringRef> paths;
  ASSERT_TRUE(board.copyFileList(&paths));
  EXPECT_EQ(ClipText(paths), "/tmp/a b\n/tmp/c");
  board.unlock();

  ASSERT_EQ(OfferCase(4), "set");
  ASSERT_TRUE(board.lockAndPull());
  EXPECT_TRUE(board.hasRtf());
  QdAutoRef<QdDataRef> rtf;
  ASSERT_TRUE(board.copyRtf(&rtf));
  EXPECT_EQ(ClipBytes(rtf), "{\\rtf1 plain}");
  board.unlock();
}

// Private data alone still claims the clipboard, so another program's copy replaces it.
TEST_F(GtkClipboardTest, PrivateDataGivesWayToAnotherProgramsCopy) {
  QdClipboard board(QdGtkRawClipboardCreate());
  ASSERT_TRUE(board.setPrivateData(ClipData("secret")));
  EXPECT_TRUE(board.hasPrivateData());
  EXPECT_TRUE(board.isOwned());
  ASSERT_EQ(OfferCase(0), "set");

  ASSERT_TRUE(board.lockAndPull());
  EXPECT_FALSE(board.hasPrivateData());
  QdAutoRef<QdStringRef> text;
  ASSERT_TRUE(board.copyText(&text));
  EXPECT_EQ(ClipText(text), "from the peer \xe2\x9c\x93");
  board.unlock();
}

}  // namespace
