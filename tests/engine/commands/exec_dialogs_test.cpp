// answer printer and answer page setup on the GTK display under a private Xvfb: the printer's
// dialog is modal and transient for the default stack's window in both forms, and the sheet
// form also stays with that window. Skipped when no X server can start.
#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

#include "engine/commands/exec_dialogs.h"
#include "engine/print/print.h"
#include "tests/engine/app/gtk_loop_fixture.h"
#include "tests/support/gtk_toplevel.h"

namespace {

// What the first dialog of the type showed when it opened; it is then cancelled.
struct Seen {
  // The caller fills in the type alone; the rest keep their defaults until Inspect finds a dialog
  // of that type.
  GType type;
  int ticks = 0;
  bool answered = false;
  GtkWindow *transient_for = nullptr;
  bool modal = false;
  bool destroy_with_parent = false;
};

// Timer callback that runs while the dialog call is blocked in its own loop. It looks again on
// each tick and gives up at the 200th, about 10 seconds at 50 ms, leaving answered false for the
// test to report.
gboolean Inspect(gpointer data) {
  auto *seen = static_cast<Seen *>(data);
  GtkWidget *dialog = QdTestFindToplevel(seen->type);
  if (dialog == nullptr) return ++seen->ticks < 200 ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
  GtkWindow *window = GTK_WINDOW(dialog);
  seen->transient_for = gtk_window_get_transient_for(window);
  seen->modal = gtk_window_get_modal(window);
  seen->destroy_with_parent = gtk_window_get_destroy_with_parent(window);
  seen->answered = true;
  // The response ends the modal dialog and lets the blocked call return, so the window's
  // properties have to be read before it.
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  return G_SOURCE_REMOVE;
}

class PrintDialogOwnerTest : public GtkEngineLoopTest {
 protected:
  void SetUp() override {
    GtkEngineLoopTest::SetUp();
    // A skip in the base SetUp returns from that function alone, so this one has to stop by itself
    // before it replaces any global.
    if (IsSkipped()) return;
    QdUiPrintDialogsSetHost(QdGtkPrintDialogsCreate());
    saved_printer_ = gPrinter;
    saved_selector_ = gSystemPrintSelector;
    gPrinter = new QdCupsPrinter(nullptr);
    gPrinter->initialize();
    gSystemPrintSelector = true;
  }
  void TearDown() override {
    // After a skipped SetUp saved_printer_ is still null, so with no global printer set there is
    // nothing to undo here.
    if (gPrinter != saved_printer_) {
      gPrinter->finalize();
      delete gPrinter;
      gPrinter = saved_printer_;
      gSystemPrintSelector = saved_selector_;
      QdUiPrintDialogsSetHost(nullptr);
    }
    GtkEngineLoopTest::TearDown();
  }
  QdPrinter *saved_printer_ = nullptr;
  bool saved_selector_ = false;
};

TEST_F(PrintDialogOwnerTest, BothFormsAreOwnedByTheDefaultStacksWindowAndASheetStaysWithIt) {
  QdStack stack;
  stack.setNameFromCString("Owner");
  stack.rect = QdRectangle{40, 40, 300, 200};
  ASSERT_NE(stack.appendNewCard(), nullptr);
  ASSERT_EQ(stack.openWindow(QdRectangle{0, 0, 0, 0}, kQdStackModeTopLevelEditable, nullptr, 0, 0),
            1u);
  gScreen->wait(0.3, true, false);
  gDefaultStack = &stack;
  auto *host = static_cast<GtkWidget *>(device_->getWindowLayerHost(stack.window));
  ASSERT_NE(host, nullptr);
  // A dialog is transient for a top-level window, not for the widget that hosts the stack's
  // layers, so the comparison needs the host's toplevel.
  GtkWidget *owner = gtk_widget_get_toplevel(host);
  ASSERT_TRUE(GTK_IS_WINDOW(owner));

  struct Case {
    bool page_setup, sheet;
  };
  for (const Case &c :
       {Case{false, false}, Case{false, true}, Case{true, false}, Case{true, true}}) {
    Seen seen{c.page_setup ? GTK_TYPE_PAGE_SETUP_UNIX_DIALOG : GTK_TYPE_PRINT_UNIX_DIALOG};
    // The timer has to be in place before the dialog opens, because the answer call does not
    // return until Inspect has responded. Seen lives on this frame, and the timer removes itself
    // once it has answered.
    g_timeout_add(50, Inspect, &seen);
    QdExecContext ctx(nullptr, nullptr, nullptr);
    if (c.page_setup)
      QdExecPrintingAnswerPageSetup(ctx, c.sheet);
    else
      QdExecPrintingAnswerPrinter(ctx, c.sheet);
    // Names the form in every failure below, since all four cases share the same checks.
    SCOPED_TRACE(std::string(c.page_setup ? "page setup" : "printer") +
                 (c.sheet ? " as sheet" : ""));
    ASSERT_TRUE(seen.answered) << "the dialog never showed";
    EXPECT_EQ(seen.transient_for, GTK_WINDOW(owner));
    EXPECT_TRUE(seen.modal);
    // Being transient and modal is common to both forms; going away with the parent is what sets
    // the sheet apart.
    EXPECT_EQ(seen.destroy_with_parent, c.sheet);
  }
  // The default stack points at a local object, so it is cleared before that stack is closed and
  // leaves scope.
  gDefaultStack = nullptr;
  stack.close();
  stack.destroyWindow();
}

}  // namespace
