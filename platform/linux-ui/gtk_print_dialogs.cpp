// The print dialogs on a GTK display: GtkPrintUnixDialog for the printer, copies, collate and
// pages, and GtkPageSetupUnixDialog for the paper, orientation and margins. Each runs modally
// in a nested main loop over the owner window; the dialog starts from the current choices and
// an accepted dialog's values replace them.
#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

#include <cmath>

#include "platform/linux-ui/print_dialogs.h"

namespace {

// Turns the engine's print choices into GTK's print settings and page setup, and turns them back
// after a dialog has run. Both dialog methods take the same path: find the owner's toplevel,
// create and place the dialog, fill it from the choices, block in gtk_dialog_run, then read the
// values before the dialog is destroyed. CreatePageSetup and TakePageSetup mirror each other, as
// do CreatePrintSettings and TakePrintSettings, so a mapping changed in one has to change in its
// partner. Nothing is kept between runs: the choices struct carries all the state.
GtkWindow *OwnerWindow(void *owner) {
  if (owner == nullptr) return nullptr;
  GtkWidget *top = gtk_widget_get_toplevel(GTK_WIDGET(owner));
  // gtk_widget_get_toplevel returns the topmost ancestor even when that is not a window, as for a
  // widget not yet placed in one, so the type is checked before the cast.
  return GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
}

// Both forms are modal and transient for the owner, so the window manager keeps them above it;
// a sheet also opens over its owner and goes when the owner's window does.
void PlaceOverOwner(GtkWidget *dialog, GtkWindow *owner, bool sheet) {
  GtkWindow *window = GTK_WINDOW(dialog);
  gtk_window_set_modal(window, TRUE);
  if (owner == nullptr) return;
  gtk_window_set_transient_for(window, owner);
  if (!sheet) return;
  gtk_window_set_position(window, GTK_WIN_POS_CENTER_ON_PARENT);
  gtk_window_set_destroy_with_parent(window, TRUE);
}

// A value outside 1 to 3 becomes portrait, and FromGtkOrientation gives portrait back as 0, so a
// stray 7 returns from a dialog as 0.
GtkPageOrientation ToGtkOrientation(int32_t orientation) {
  switch (orientation) {
    case 1:
      return GTK_PAGE_ORIENTATION_REVERSE_PORTRAIT;
    case 2:
      return GTK_PAGE_ORIENTATION_LANDSCAPE;
    case 3:
      return GTK_PAGE_ORIENTATION_REVERSE_LANDSCAPE;
    default:
      return GTK_PAGE_ORIENTATION_PORTRAIT;
  }
}

int32_t FromGtkOrientation(GtkPageOrientation orientation) {
  switch (orientation) {
    case GTK_PAGE_ORIENTATION_REVERSE_PORTRAIT:
      return 1;
    case GTK_PAGE_ORIENTATION_LANDSCAPE:
      return 2;
    case GTK_PAGE_ORIENTATION_REVERSE_LANDSCAPE:
      return 3;
    default:
      return 0;
  }
}

// Rounds to the nearest whole point instead of cutting off: A4 is about 595.28 by 841.89 points
// and becomes 595 by 842. Matching a known size and reading one back both use this, so a size
// taken from a dialog is recognised when the next one opens.
int32_t Points(double value) {
  return int32_t(std::lround(value));
}

// A page setup of the choices' paper (unturned), orientation and margins.
GtkPageSetup *CreatePageSetup(const QdUiPrintChoices &choices) {
  GtkPageSetup *setup = gtk_page_setup_new();
  GtkPaperSize *paper = gtk_paper_size_new_custom("custom", "Custom", choices.paperWidth,
                                                  choices.paperHeight, GTK_UNIT_POINTS);
  // A standard size the dimensions match shows by its own name.
  GList *known = gtk_paper_size_get_paper_sizes(FALSE);
  // The first match wins. It is copied because the list and its sizes are freed right after the
  // loop, and the custom size it replaces is freed here.
  for (GList *item = known; item != nullptr; item = item->next) {
    auto *size = static_cast<GtkPaperSize *>(item->data);
    if (Points(gtk_paper_size_get_width(size, GTK_UNIT_POINTS)) == choices.paperWidth &&
        Points(gtk_paper_size_get_height(size, GTK_UNIT_POINTS)) == choices.paperHeight) {
      gtk_paper_size_free(paper);
      paper = gtk_paper_size_copy(size);
      break;
    }
  }
  g_list_free_full(known, reinterpret_cast<GDestroyNotify>(gtk_paper_size_free));
  // The setup keeps its own copy of the paper, so ours is freed at once. The margins below are
  // stored in the order left, top, right, bottom, which TakePageSetup reads back.
  gtk_page_setup_set_paper_size(setup, paper);
  gtk_paper_size_free(paper);
  gtk_page_setup_set_orientation(setup, ToGtkOrientation(choices.orientation));
  gtk_page_setup_set_left_margin(setup, choices.margins[0], GTK_UNIT_POINTS);
  gtk_page_setup_set_top_margin(setup, choices.margins[1], GTK_UNIT_POINTS);
  gtk_page_setup_set_right_margin(setup, choices.margins[2], GTK_UNIT_POINTS);
  gtk_page_setup_set_bottom_margin(setup, choices.margins[3], GTK_UNIT_POINTS);
  return setup;
}

// The print dialog gives paper and orientation; margins come from the page-setup dialog alone,
// since a paper chosen in the print dialog brings the printer's own.
void TakePageSetup(GtkPageSetup *setup, bool with_margins, QdUiPrintChoices *x_choices) {
  // The paper belongs to the setup and is not freed here. Its width and height are those of the
  // unturned sheet, so A4 in landscape gives 595 by 842 with orientation 2, not swapped
  // dimensions.
  GtkPaperSize *paper = gtk_page_setup_get_paper_size(setup);
  x_choices->paperWidth = Points(gtk_paper_size_get_width(paper, GTK_UNIT_POINTS));
  x_choices->paperHeight = Points(gtk_paper_size_get_height(paper, GTK_UNIT_POINTS));
  x_choices->orientation = FromGtkOrientation(gtk_page_setup_get_orientation(setup));
  if (!with_margins) return;
  x_choices->margins[0] = Points(gtk_page_setup_get_left_margin(setup, GTK_UNIT_POINTS));
  x_choices->margins[1] = Points(gtk_page_setup_get_top_margin(setup, GTK_UNIT_POINTS));
  x_choices->margins[2] = Points(gtk_page_setup_get_right_margin(setup, GTK_UNIT_POINTS));
  x_choices->margins[3] = Points(gtk_page_setup_get_bottom_margin(setup, GTK_UNIT_POINTS));
}

// GTK numbers pages from 0; the choices from 1.
GtkPrintSettings *CreatePrintSettings(const QdUiPrintChoices &choices) {
  GtkPrintSettings *settings = gtk_print_settings_new();
  if (!choices.printer.empty()) gtk_print_settings_set_printer(settings, choices.printer.c_str());
  gtk_print_settings_set_n_copies(settings, choices.copies < 1 ? 1 : choices.copies);
  gtk_print_settings_set_collate(settings, choices.collate);
  // rangeCount does double duty: -1 is the current page, -2 the selection and a positive number a
  // list of ranges. Zero, or a positive count with an empty list, leaves all pages.
  GtkPrintPages pages = GTK_PRINT_PAGES_ALL;
  if (choices.rangeCount == -1) pages = GTK_PRINT_PAGES_CURRENT;
  if (choices.rangeCount == -2) pages = GTK_PRINT_PAGES_SELECTION;
  if (choices.rangeCount > 0 && !choices.ranges.empty()) {
    pages = GTK_PRINT_PAGES_RANGES;
    std::vector<GtkPageRange> ranges;
    // Both ends of a range are inclusive, so pages 2 to 5 become 1 to 4 in GTK's numbers.
    for (const QdUiPrintChoices::Range &range : choices.ranges)
      ranges.push_back(GtkPageRange{range.from - 1, range.to - 1});
    gtk_print_settings_set_page_ranges(settings, ranges.data(), int(ranges.size()));
  }
  gtk_print_settings_set_print_pages(settings, pages);
  return settings;
}

void TakePrintSettings(GtkPrintSettings *settings, QdUiPrintChoices *x_choices) {
  x_choices->copies = gtk_print_settings_get_n_copies(settings);
  if (x_choices->copies < 1) x_choices->copies = 1;
  x_choices->collate = gtk_print_settings_get_collate(settings);
  // Emptied before the switch, so ranges from an earlier run do not survive a choice of all pages,
  // the current page or the selection.
  x_choices->ranges.clear();
  x_choices->rangeCount = 0;
  switch (gtk_print_settings_get_print_pages(settings)) {
    case GTK_PRINT_PAGES_CURRENT:
      x_choices->rangeCount = -1;
      break;
    case GTK_PRINT_PAGES_SELECTION:
      x_choices->rangeCount = -2;
      break;
    case GTK_PRINT_PAGES_RANGES: {
      gint count = 0;
      GtkPageRange *ranges = gtk_print_settings_get_page_ranges(settings, &count);
      // Reversed or negative ranges are dropped, and the count is taken after that, so it agrees
      // with the list. GTK's 1 to 4 comes back as 2 to 5.
      for (gint i = 0; i < count; ++i)
        if (ranges[i].end >= ranges[i].start && ranges[i].start >= 0)
          x_choices->ranges.push_back({ranges[i].start + 1, ranges[i].end + 1});
      g_free(ranges);
      x_choices->rangeCount = int32_t(x_choices->ranges.size());
      break;
    }
    default:
      break;
  }
}

class GtkPrintDialogs : public QdUiPrintDialogHost {
 public:
  int32_t runPrintDialog(QdUiPrintChoices *x_choices, void *owner, bool sheet) override {
    GtkWindow *parent = OwnerWindow(owner);
    GtkWidget *dialog = gtk_print_unix_dialog_new(nullptr, parent);
    if (dialog == nullptr) return kQdUiPrintDialogFailed;
    PlaceOverOwner(dialog, parent, sheet);
    GtkPrintUnixDialog *print = GTK_PRINT_UNIX_DIALOG(dialog);
    // The engine makes the copies and collates them itself, so the dialog offers both.
    gtk_print_unix_dialog_set_manual_capabilities(
        print, GtkPrintCapabilities(GTK_PRINT_CAPABILITY_COPIES | GTK_PRINT_CAPABILITY_COLLATE |
                                    GTK_PRINT_CAPABILITY_GENERATE_PDF));
    // GTK shows the selection choice when it is supported and enables it when there is a
    // selection, so both are set. A current page other than -1 likewise enables the current-page
    // choice.
    gtk_print_unix_dialog_set_support_selection(print, TRUE);
    gtk_print_unix_dialog_set_has_selection(print, TRUE);
    gtk_print_unix_dialog_set_current_page(print, 0);
    GtkPrintSettings *settings = CreatePrintSettings(*x_choices);
    gtk_print_unix_dialog_set_settings(print, settings);
    g_object_unref(settings);
    GtkPageSetup *setup = CreatePageSetup(*x_choices);
    gtk_print_unix_dialog_set_page_setup(print, setup);
    g_object_unref(setup);

    const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
    // Apply keeps the choices without printing, as a cancel does not.
    const bool accepted = response == GTK_RESPONSE_OK;
    // The values are gathered in a copy that starts from the old choices, so what is not read
    // here, such as the margins, keeps its value. The caller's struct changes in one step at the
    // end.
    if (accepted || response == GTK_RESPONSE_APPLY) {
      QdUiPrintChoices chosen = *x_choices;
      // With no printer selected the earlier name stays. The printer belongs to the dialog, so its
      // name is copied before the dialog is destroyed.
      if (GtkPrinter *printer = gtk_print_unix_dialog_get_selected_printer(print))
        chosen.printer = gtk_printer_get_name(printer);
      // These settings are a new reference and are released here; the page setup read below is the
      // dialog's own and is not.
      GtkPrintSettings *result = gtk_print_unix_dialog_get_settings(print);
      TakePrintSettings(result, &chosen);
      g_object_unref(result);
      TakePageSetup(gtk_print_unix_dialog_get_page_setup(print), false, &chosen);
      *x_choices = std::move(chosen);
    }
    gtk_widget_destroy(dialog);
    return accepted ? kQdUiPrintDialogAccepted : kQdUiPrintDialogCancelled;
  }

  int32_t runPageSetupDialog(QdUiPrintChoices *x_choices, void *owner, bool sheet) override {
    GtkWindow *parent = OwnerWindow(owner);
    GtkWidget *dialog = gtk_page_setup_unix_dialog_new(nullptr, parent);
    if (dialog == nullptr) return kQdUiPrintDialogFailed;
    PlaceOverOwner(dialog, parent, sheet);
    GtkPageSetupUnixDialog *page = GTK_PAGE_SETUP_UNIX_DIALOG(dialog);
    GtkPageSetup *setup = CreatePageSetup(*x_choices);
    gtk_page_setup_unix_dialog_set_page_setup(page, setup);
    g_object_unref(setup);
    GtkPrintSettings *settings = CreatePrintSettings(*x_choices);
    gtk_page_setup_unix_dialog_set_print_settings(page, settings);
    g_object_unref(settings);

    const bool accepted = gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK;
    // Only paper, orientation and margins are taken; printer, copies and ranges stay as they were.
    // The setup belongs to the dialog and has to be read before the destroy below.
    if (accepted) TakePageSetup(gtk_page_setup_unix_dialog_get_page_setup(page), true, x_choices);
    gtk_widget_destroy(dialog);
    return accepted ? kQdUiPrintDialogAccepted : kQdUiPrintDialogCancelled;
  }
};

}  // namespace

std::unique_ptr<QdUiPrintDialogHost> QdGtkPrintDialogsCreate() {
  return std::make_unique<GtkPrintDialogs>();
}
