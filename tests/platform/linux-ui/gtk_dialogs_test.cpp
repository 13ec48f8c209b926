// The standard dialogs on a private Xvfb: the open dialog is GTK's file chooser, which a
// scheduled response answers with a chosen file, and the colour chooser answers the colour set
// in it. Skipped when no X server can start.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/linux-ui/linux_ui.h"
#include "tests/support/gtk_toplevel.h"
#include "tests/support/xvfb.h"

namespace {

// What the scheduled response does with the first dialog of its kind that shows.
struct Scheduled {
  std::string path;  // the file to choose
  GdkRGBA color;     // the colour to choose
  int ticks = 0;
  bool answered = false;
  std::string title;  // the shown dialog's title
};

// Selects the file once the chooser shows its folder, then accepts; gives up (cancelling)
// after ten seconds so a broken dialog cannot hang the test.
gboolean ChooseFile(gpointer data) {
  auto *scheduled = static_cast<Scheduled *>(data);
  GtkWidget *dialog = QdTestFindToplevel(GTK_TYPE_FILE_CHOOSER_DIALOG);
  if (dialog == nullptr) return ++scheduled->ticks < 200 ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
  GtkFileChooser *chooser = GTK_FILE_CHOOSER(dialog);
  scheduled->title = gtk_window_get_title(GTK_WINDOW(dialog));
  gtk_file_chooser_select_filename(chooser, scheduled->path.c_str());
  gchar *selected = gtk_file_chooser_get_filename(chooser);
  const bool ready = selected != nullptr && scheduled->path == selected;
  g_free(selected);
  if (ready || ++scheduled->ticks >= 200) {
    scheduled->answered = ready;
    gtk_dialog_response(GTK_DIALOG(dialog), ready ? GTK_RESPONSE_ACCEPT : GTK_RESPONSE_CANCEL);
    return G_SOURCE_REMOVE;
  }
  return G_SOURCE_CONTINUE;
}

gboolean ChooseColor(gpointer data) {
  auto *scheduled = static_cast<Scheduled *>(data);
  GtkWidget *dialog = QdTestFindToplevel(GTK_TYPE_COLOR_CHOOSER_DIALOG);
  if (dialog == nullptr) return ++scheduled->ticks < 200 ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
  gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(dialog), &scheduled->color);
  scheduled->answered = true;
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  return G_SOURCE_REMOVE;
}

// Reads the shown error message and dismisses it.
gboolean DismissError(gpointer data) {
  auto *scheduled = static_cast<Scheduled *>(data);
  GtkWidget *dialog = QdTestFindToplevel(GTK_TYPE_MESSAGE_DIALOG);
  if (dialog == nullptr) return ++scheduled->ticks < 200 ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
  gchar *text = nullptr;
  g_object_get(dialog, "text", &text, nullptr);
  scheduled->path = text != nullptr ? text : "";
  g_free(text);
  scheduled->title = gtk_window_get_title(GTK_WINDOW(dialog));
  scheduled->answered = gtk_window_get_modal(GTK_WINDOW(dialog));
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  return G_SOURCE_REMOVE;
}

class GtkDialogsTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!QdTestXvfb::Start()) GTEST_SKIP() << "no X server could start";
    if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "GTK could not open the display";
    // The desktop portal is not asked, so GTK's own chooser shows.
    unsetenv("GTK_USE_PORTAL");
    QdUiDialogsSetHost(QdGtkDialogsCreate());
    char pattern[] = "/tmp/qd_gtk_dialogs_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    file_ = folder_ + "/chosen.txt";
    std::ofstream(file_) << "x";
  }
  void TearDown() override {
    QdUiDialogsSetHost(nullptr);
    if (!file_.empty()) unlink(file_.c_str());
    if (!folder_.empty()) rmdir(folder_.c_str());
  }
  std::string folder_, file_;
};

TEST_F(GtkDialogsTest, AScheduledResponseChoosesTheFileInEngineForm) {
  Scheduled scheduled;
  scheduled.path = file_;
  g_timeout_add(50, ChooseFile, &scheduled);
  QdUiDialogReply reply;
  EXPECT_EQ(QdUiDialogAnswerFile("Pick a file", "Text,*.txt", folder_, 0, nullptr, &reply), 0);
  ASSERT_TRUE(scheduled.answered) << "the file chooser never showed the file";
  EXPECT_EQ(scheduled.title, "Pick a file");
  EXPECT_EQ(reply.answer, std::optional<std::string>(file_));
  EXPECT_FALSE(reply.result);
}

TEST_F(GtkDialogsTest, TheColourChooserAnswersTheChosenColour) {
  Scheduled scheduled;
  scheduled.color = GdkRGBA{1.0, 0.5, 0.0, 1.0};
  g_timeout_add(50, ChooseColor, &scheduled);
  bool chosen = false;
  QdColor color = {};
  EXPECT_TRUE(QdUiDialogAnswerColor(QdColor{0, 0, 0xFFFF}, nullptr, &chosen, &color));
  ASSERT_TRUE(scheduled.answered);
  EXPECT_TRUE(chosen);
  EXPECT_EQ(color.red, 0xFFFF);
  EXPECT_EQ(color.green, 128 * 257);
  EXPECT_EQ(color.blue, 0);
}

TEST_F(GtkDialogsTest, AnErrorShowsModallyUntilDismissed) {
  Scheduled scheduled;
  g_timeout_add(50, DismissError, &scheduled);
  QdUiDialogsGetHost()->runErrorDialog("setup", "Script execution error at line 2", nullptr);
  EXPECT_TRUE(scheduled.answered) << "no modal message dialog showed";
  EXPECT_EQ(scheduled.title, "setup");
  EXPECT_EQ(scheduled.path, "Script execution error at line 2");
}

}  // namespace
