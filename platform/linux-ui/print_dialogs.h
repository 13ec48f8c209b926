// The print and page-setup dialogs, shown by a print dialog host (GTK on a display; headless,
// answering from a queue, without one). The dialogs edit a set of print choices in place: the
// printer, copies, collate, the pages to print, the orientation, the paper and its margins.
#pragma once

#include <stdint.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

// What the print and page-setup dialogs show and give back. Sizes are in points.
struct QdUiPrintChoices {
  std::string printer;  // the destination's name; empty for the system's default
  int32_t copies = 1;
  bool collate = false;
  // count > 0: that many ranges (1-based, inclusive); 0 all pages; -1 the current page; -2
  // the selection.
  int32_t rangeCount = 0;
  struct Range {
    int32_t from, to;
  };
  std::vector<Range> ranges;
  int32_t orientation = 0;  // 0 portrait, 1 upside down, 2 landscape, 3 turned landscape
  int32_t paperWidth = 612, paperHeight = 792;
  int32_t margins[4] = {72, 72, 72, 72};  // left, top, right, bottom
};

// Dialog results.
enum : int32_t {
  kQdUiPrintDialogAccepted = 0,
  kQdUiPrintDialogCancelled = 1,
  kQdUiPrintDialogFailed = 2,
};

class QdUiPrintDialogHost {
 public:
  virtual ~QdUiPrintDialogHost() = default;
  // Runs the dialog modally over the owner (a stack window's layer host, or null); a sheet is
  // attached to the owner's window, placed over it and closed with it. Accepted leaves the
  // chosen values in `x_choices`; on any other result they are left as they were.
  virtual int32_t runPrintDialog(QdUiPrintChoices *x_choices, void *owner, bool sheet) = 0;
  virtual int32_t runPageSetupDialog(QdUiPrintChoices *x_choices, void *owner, bool sheet) = 0;
};

// Without a display: each dialog takes the oldest queued answer and cancels when none is
// queued. Tests queue answers and read the choices each dialog was shown.
class QdUiHeadlessPrintDialogs : public QdUiPrintDialogHost {
 public:
  int32_t runPrintDialog(QdUiPrintChoices *x_choices, void *owner, bool sheet) override;
  int32_t runPageSetupDialog(QdUiPrintChoices *x_choices, void *owner, bool sheet) override;

  // The choices the next dialog accepts with.
  void queueChoices(const QdUiPrintChoices &choices);
  void queueCancel();
  void queueFailure();
  const std::vector<QdUiPrintChoices> &getShown() const { return shown_; }

 private:
  struct Answer {
    int32_t result;
    QdUiPrintChoices choices;
  };
  int32_t answer(QdUiPrintChoices *x_choices);

  std::deque<Answer> answers_;
  std::vector<QdUiPrintChoices> shown_;
};

// The host the printers use: a headless one until a display installs its own; null restores
// a fresh headless one.
QdUiPrintDialogHost *QdUiPrintDialogsGetHost();
void QdUiPrintDialogsSetHost(std::unique_ptr<QdUiPrintDialogHost> host);

// The host on a GTK display: GtkPrintUnixDialog and GtkPageSetupUnixDialog
// (gtk_print_dialogs.cpp). GTK must be initialised.
std::unique_ptr<QdUiPrintDialogHost> QdGtkPrintDialogsCreate();
