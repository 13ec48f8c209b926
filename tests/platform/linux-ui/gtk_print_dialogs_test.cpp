// The print dialogs on a private Xvfb: GtkPrintUnixDialog and GtkPageSetupUnixDialog open, a
// scheduled response sets values in the shown dialog and answers it, and the choices come back
// as the dialog holds them; a cancel leaves them. Skipped when no X server can start.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

#include "platform/linux-ui/linux_ui.h"
#include "tests/support/gtk_toplevel.h"
#include "tests/support/xvfb.h"

namespace {

// What the scheduled response does with the first dialog of its kind that shows.
struct Scheduled {
  GType type;
  gint response = GTK_RESPONSE_OK;
  int ticks = 0;
  bool answered = false;
};

// Sets 3 copies, collated, of pages 2-4 in the print dialog, or a landscape A5 page with
// half-inch margins in the page-setup dialog, then answers; gives up after ten seconds.
gboolean Answer(gpointer data) {
  auto *scheduled = static_cast<Scheduled *>(data);
  GtkWidget *dialog = QdTestFindToplevel(scheduled->type);
  if (dialog == nullptr) return ++scheduled->ticks < 200 ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
  if (scheduled->response == GTK_RESPONSE_OK && GTK_IS_PRINT_UNIX_DIALOG(dialog)) {
    GtkPrintSettings *settings = gtk_print_settings_new();
    gtk_print_settings_set_n_copies(settings, 3);
    gtk_print_settings_set_collate(settings, TRUE);
    gtk_print_settings_set_print_pages(settings, GTK_PRINT_PAGES_RANGES);
    GtkPageRange range = {1, 3};
    gtk_print_settings_set_page_ranges(settings, &range, 1);
    gtk_print_unix_dialog_set_settings(GTK_PRINT_UNIX_DIALOG(dialog), settings);
    g_object_unref(settings);
  }
  if (scheduled->response == GTK_RESPONSE_OK && GTK_IS_PAGE_SETUP_UNIX_DIALOG(dialog)) {
    GtkPageSetup *setup = gtk_page_setup_new();
    GtkPaperSize *a5 = gtk_paper_size_new(GTK_PAPER_NAME_A5);
    gtk_page_setup_set_paper_size(setup, a5);
    gtk_paper_size_free(a5);
    gtk_page_setup_set_orientation(setup, GTK_PAGE_ORIENTATION_LANDSCAPE);
    for (auto set : {gtk_page_setup_set_left_margin, gtk_page_setup_set_top_margin,
                     gtk_page_setup_set_right_margin, gtk_page_setup_set_bottom_margin})
      set(setup, 36, GTK_UNIT_POINTS);
    gtk_page_setup_unix_dialog_set_page_setup(GTK_PAGE_SETUP_UNIX_DIALOG(dialog), setup);
    g_object_unref(setup);
  }
  scheduled->answered = true;
  gtk_dialog_response(GTK_DIALOG(dialog), scheduled->response);
  return G_SOURCE_REMOVE;
}

class GtkPrintDialogsTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!QdTestXvfb::Start()) GTEST_SKIP() << "no X server could start";
    if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "GTK could not open the display";
    QdUiPrintDialogsSetHost(QdGtkPrintDialogsCreate());
    choices_.copies = 1;
    choices_.rangeCount = 0;
  }
  void TearDown() override { QdUiPrintDialogsSetHost(nullptr); }
  QdUiPrintChoices choices_;
};

TEST_F(GtkPrintDialogsTest, ThePrintDialogAnswersCopiesCollateAndPages) {
  Scheduled scheduled{GTK_TYPE_PRINT_UNIX_DIALOG};
  g_timeout_add(50, Answer, &scheduled);
  EXPECT_EQ(QdUiPrintDialogsGetHost()->runPrintDialog(&choices_, nullptr, false),
            kQdUiPrintDialogAccepted);
  ASSERT_TRUE(scheduled.answered) << "the print dialog never showed";
  EXPECT_EQ(choices_.copies, 3);
  EXPECT_TRUE(choices_.collate);
  ASSERT_EQ(choices_.rangeCount, 1);
  EXPECT_EQ(choices_.ranges[0].from, 2);
  EXPECT_EQ(choices_.ranges[0].to, 4);
}

TEST_F(GtkPrintDialogsTest, ThePageSetupDialogAnswersPaperOrientationAndMargins) {
  Scheduled scheduled{GTK_TYPE_PAGE_SETUP_UNIX_DIALOG};
  g_timeout_add(50, Answer, &scheduled);
  EXPECT_EQ(QdUiPrintDialogsGetHost()->runPageSetupDialog(&choices_, nullptr, false),
            kQdUiPrintDialogAccepted);
  ASSERT_TRUE(scheduled.answered) << "the page-setup dialog never showed";
  // A5 is 148 x 210 mm.
  EXPECT_EQ(choices_.paperWidth, 420);
  EXPECT_EQ(choices_.paperHeight, 595);
  EXPECT_EQ(choices_.orientation, 2);
  EXPECT_EQ(choices_.margins[0], 36);
  EXPECT_EQ(choices_.margins[3], 36);
}

TEST_F(GtkPrintDialogsTest, ACancelledDialogLeavesTheChoices) {
  choices_.copies = 5;
  for (GType type : {GTK_TYPE_PRINT_UNIX_DIALOG, GTK_TYPE_PAGE_SETUP_UNIX_DIALOG}) {
    Scheduled scheduled{type, GTK_RESPONSE_CANCEL};
    g_timeout_add(50, Answer, &scheduled);
    QdUiPrintDialogHost *host = QdUiPrintDialogsGetHost();
    EXPECT_EQ(type == GTK_TYPE_PRINT_UNIX_DIALOG ? host->runPrintDialog(&choices_, nullptr, false)
                                                 : host->runPageSetupDialog(&choices_, nullptr, false),
              kQdUiPrintDialogCancelled);
    EXPECT_TRUE(scheduled.answered);
    EXPECT_EQ(choices_.copies, 5);
    EXPECT_EQ(choices_.paperWidth, 612);
  }
}

}  // namespace
