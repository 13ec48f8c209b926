// Drag and drop between a stack's window on the GTK device and another program, a plain GTK
// client, under a private Xvfb, with the pointer driven through XTest: a drag out of the
// stack delivers the files its script put on the drag data as a text/uri-list, text dragged
// from the other program onto the stack reaches the button's "dragDrop" handler, onto a field
// without handlers it lands in the field's text, and a field's selected text dragged onto
// another field lands there too.
// Skipped when no X server can start.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "engine/app/stack_input.h"
#include "engine/app/ui_screen.h"
#include "engine/text/text.h"
#include "tests/engine/stack/event_fixture.h"
#include "tests/support/value_text.h"
#include "tests/support/xvfb.h"
// X11's headers last: their macros (None, Bool) would meet names above.
// clang-format off
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
// clang-format on

namespace {

// Where the other program's window stands on the screen.
constexpr int kPeerX = 600, kPeerY = 100, kPeerSize = 200;

// The other program: a window that reports the URIs dropped on it and offers text when
// dragged from.
[[noreturn]] void RunPeer(int answers) {
  if (!gtk_init_check(nullptr, nullptr)) _exit(2);
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), kPeerSize, kPeerSize);
  gtk_window_move(GTK_WINDOW(window), kPeerX, kPeerY);
  GtkWidget *box = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(window), box);
  gtk_drag_dest_set(box, GTK_DEST_DEFAULT_ALL, nullptr, 0,
                    GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_MOVE));
  gtk_drag_dest_add_uri_targets(box);
  g_signal_connect(box, "drag-data-received",
                   G_CALLBACK(+[](GtkWidget *, GdkDragContext *, gint, gint, GtkSelectionData *data,
                                  guint, guint, gpointer fd) {
                     std::string line = "uris:";
                     gchar **uris = gtk_selection_data_get_uris(data);
                     for (gchar **uri = uris; uri != nullptr && *uri != nullptr; ++uri)
                       line += std::string(" ") + *uri;
                     g_strfreev(uris);
                     line += "\n";
                     if (write(GPOINTER_TO_INT(fd), line.data(), line.size()) < 0) _exit(3);
                   }),
                   GINT_TO_POINTER(answers));
  gtk_drag_source_set(box, GDK_BUTTON1_MASK, nullptr, 0, GDK_ACTION_COPY);
  gtk_drag_source_add_text_targets(box);
  g_signal_connect(
      box, "drag-data-get",
      G_CALLBACK(+[](GtkWidget *, GdkDragContext *, GtkSelectionData *data, guint, guint,
                     gpointer) { gtk_selection_data_set_text(data, "text from the peer", -1); }),
      nullptr);
  g_signal_connect(window, "map-event", G_CALLBACK(+[](GtkWidget *, GdkEvent *, gpointer fd) {
                     if (write(GPOINTER_TO_INT(fd), "ready\n", 6) < 0) _exit(3);
                     return FALSE;
                   }),
                   GINT_TO_POINTER(answers));
  gtk_widget_show_all(window);
  g_timeout_add_seconds(
      60, [](gpointer) -> gboolean { _exit(4); }, nullptr);
  gtk_main();
  _exit(0);
}

// A press at the start, a move in steps to the end and the release, from a thread of its
// own so that the engine's loop (and any drag loop inside it) keeps serving meanwhile.
void FakeDrag(int from_x, int from_y, int to_x, int to_y) {
  Display *display = XOpenDisplay(nullptr);
  if (display == nullptr) return;
  auto step = [display](int ms) {
    XFlush(display);
    usleep(ms * 1000);
  };
  XTestFakeMotionEvent(display, -1, from_x, from_y, 0);
  step(150);
  XTestFakeButtonEvent(display, 1, True, 0);
  step(150);
  for (int i = 1; i <= 30; ++i) {
    XTestFakeMotionEvent(display, -1, from_x + (to_x - from_x) * i / 30,
                         from_y + (to_y - from_y) * i / 30, 0);
    step(40);
  }
  step(300);
  XTestFakeButtonEvent(display, 1, False, 0);
  step(100);
  XCloseDisplay(display);
}

class GtkDragTest : public DispatchFixture {
 protected:
  void TearDown() override {
    if (stack_ != nullptr) {
      stack_->close();
      stack_->destroyWindow();
    }
    QdEngineRemoveStackInput();
    delete gScreen;
    gScreen = nullptr;
    if (peer_ > 0) {
      kill(peer_, SIGTERM);
      waitpid(peer_, nullptr, 0);
    }
    DispatchFixture::TearDown();
  }

  // Serves the engine's loop until the peer answers a line or the time is up.
  std::string ServeUntilLine(double seconds) {
    std::string line;
    const double end = QdOsGetCurrentTime() + seconds;
    while (QdOsGetCurrentTime() < end) {
      gScreen->wait(0.02, true, false);
      pollfd fd = {answers_, POLLIN, 0};
      char c;
      while (poll(&fd, 1, 0) == 1 && read(answers_, &c, 1) == 1) {
        if (c == '\n') return line;
        line += c;
      }
    }
    return line + "<timeout>";
  }

  // Runs the drag on its thread while the loop serves, and a second more for the drop.
  void DragWhileServing(int from_x, int from_y, int to_x, int to_y) {
    std::atomic<bool> done{false};
    std::thread driver([&] {
      FakeDrag(from_x, from_y, to_x, to_y);
      done = true;
    });
    const double end = QdOsGetCurrentTime() + 20;
    while (!done && QdOsGetCurrentTime() < end) gScreen->wait(0.02, true, false);
    driver.join();
    for (int i = 0; i < 50; ++i) gScreen->wait(0.02, true, false);
  }

  // Starts the private X server and the other program, then the engine's GTK screen with a
  // stack of one card; null when no display can be had.
  QdUiDisplayDevice *StartWithPeer() {
    if (!QdTestXvfb::Start()) return nullptr;
    int answers[2];
    if (pipe(answers) != 0) return nullptr;
    // The other program starts before this process opens the display.
    peer_ = fork();
    if (peer_ < 0) return nullptr;
    if (peer_ == 0) RunPeer(answers[1]);
    answers_ = answers[0];
    fcntl(answers_, F_SETFL, O_NONBLOCK);
    std::unique_ptr<QdUiDisplayDevice> device = QdGtkScreenCreate();
    if (device == nullptr) return nullptr;
    QdUiDisplayDevice *shown = device.get();
    gScreen = new QdUiScreen(std::move(device));
    if (!gScreen->open()) return nullptr;
    QdEngineInstallStackInput();
    stack_ = new QdStack;
    stack_->setNameFromCString("Drags");
    stack_->rect = QdRectangle{50, 60, 300, 200};
    card_ = NewCard(stack_, "One");
    card_->rect = {0, 0, 300, 200};
    return shown;
  }

  // Opens the stack's window once the other program is up; where its content stands.
  bool OpenStack(QdUiDisplayDevice *shown, int32_t *r_x, int32_t *r_y) {
    gDispatch->addStack(stack_);
    gDefaultStack = stack_;
    if (stack_->openWindow(QdRectangle{0, 0, 0, 0}, kQdStackModeTopLevelEditable, nullptr, 0, 0) !=
        1u)
      return false;
    if (ServeUntilLine(10) != "ready") return false;
    for (int i = 0; i < 25; ++i) gScreen->wait(0.02, true, false);
    uint32_t width, height;
    return shown->getWindowGeometry(stack_->window, r_x, r_y, &width, &height);
  }

  QdStack *stack_ = nullptr;
  QdCard *card_ = nullptr;
  pid_t peer_ = -1;
  int answers_ = -1;
};

// One GTK session per process: the button and the field share the stack.
TEST_F(GtkDragTest, FilesLeaveAsURIsAndTextArrivesAtDragDropOrInAField) {
  QdUiDisplayDevice *shown = StartWithPeer();
  if (shown == nullptr) GTEST_SKIP() << "no X server or display for GTK";
  PressButton *button = new PressButton;
  button->id = stack_->allocateObjectId();
  button->setNameFromCString("Target");
  button->rect = {0, 0, 150, 200};
  stack_->appendControl(button);
  card_->appendControl(button);
  button->setScriptRef(
      Utf8("on dragStart\n  set the dragData[\"files\"] to \"/tmp/one file.txt\"\nend dragStart\n"
           "on dragEnter\n  set the acceptDrop to true\nend dragEnter\n"
           "on dragDrop\n  global gDropped\n"
           "  put \"dropped:\" && the dragData[\"text\"] into gDropped\nend dragDrop\n"));
  button->parseScript(true, true);
  // An unlocked field without handlers takes the text itself.
  auto *field = new QdField;
  field->id = stack_->allocateObjectId();
  field->rect = {160, 20, 130, 160};
  field->parent = QdObjectHandle(static_cast<QdObject *>(card_));
  stack_->appendControl(field);
  card_->appendControl(field);
  field->setPlainText(Utf8("kept"));
  // A field above it whose selected text is dragged onto it.
  auto *source = new QdField;
  source->id = stack_->allocateObjectId();
  source->rect = {160, 0, 130, 20};
  source->parent = QdObjectHandle(static_cast<QdObject *>(card_));
  stack_->appendControl(source);
  card_->appendControl(source);
  source->setPlainText(Utf8("moved"));
  int32_t x, y;
  ASSERT_TRUE(OpenStack(shown, &x, &y));

  // Out of the stack into the other program.
  DragWhileServing(x + 75, y + 100, kPeerX + 100, kPeerY + 100);
  EXPECT_EQ(ServeUntilLine(5), "uris: file:///tmp/one%20file.txt");

  // From the other program onto the stack's button.
  DragWhileServing(kPeerX + 50, kPeerY + 50, x + 75, y + 100);
  EXPECT_EQ(Global("gDropped"), "dropped: text from the peer");

  // Onto the field, below its one line of text: the text goes after it.
  DragWhileServing(kPeerX + 50, kPeerY + 50, x + 225, y + 120);
  QdStringRef text = nullptr;
  ASSERT_TRUE(field->copyText(0, INT32_MAX, &text));
  EXPECT_EQ(QdTestText(text), "kepttext from the peer");
  QdValueRelease(text);

  // A press on the selected text of the active field drags that text instead of selecting
  // anew; dropped on the other field it is copied there.
  source->setSelection(0, 5, true, true);
  if (!gActiveField.refersTo(source)) source->setSelection(0, 5, false, true);
  DragWhileServing(x + 164, y + 10, x + 225, y + 150);
  ASSERT_TRUE(field->copyText(0, INT32_MAX, &text));
  EXPECT_EQ(QdTestText(text), "kepttext from the peermoved");
  QdValueRelease(text);
  ASSERT_TRUE(source->copyText(0, INT32_MAX, &text));
  EXPECT_EQ(QdTestText(text), "moved");
  QdValueRelease(text);
}

}  // namespace
