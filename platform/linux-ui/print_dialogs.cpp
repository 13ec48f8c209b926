// The headless print dialogs and the installed host (see print_dialogs.h).
#include "platform/linux-ui/print_dialogs.h"

namespace {

// Answers dialogs from a first-in, first-out queue of prepared results and owns the single host
// that callers reach through the getter, which creates a headless one when none is installed.
std::unique_ptr<QdUiPrintDialogHost> gHost;

}  // namespace

int32_t QdUiHeadlessPrintDialogs::answer(QdUiPrintChoices *x_choices) {
  // Recorded before an answer is applied, so the list keeps what the dialog was given, even when
  // it is cancelled.
  shown_.push_back(*x_choices);
  if (answers_.empty()) return kQdUiPrintDialogCancelled;
  Answer next = std::move(answers_.front());
  answers_.pop_front();
  if (next.result == kQdUiPrintDialogAccepted) *x_choices = std::move(next.choices);
  return next.result;
}

int32_t QdUiHeadlessPrintDialogs::runPrintDialog(QdUiPrintChoices *x_choices, void *, bool) {
  return answer(x_choices);
}

int32_t QdUiHeadlessPrintDialogs::runPageSetupDialog(QdUiPrintChoices *x_choices, void *, bool) {
  return answer(x_choices);
}

void QdUiHeadlessPrintDialogs::queueChoices(const QdUiPrintChoices &choices) {
  answers_.push_back({kQdUiPrintDialogAccepted, choices});
}

void QdUiHeadlessPrintDialogs::queueCancel() {
  answers_.push_back({kQdUiPrintDialogCancelled, {}});
}

void QdUiHeadlessPrintDialogs::queueFailure() {
  answers_.push_back({kQdUiPrintDialogFailed, {}});
}

QdUiPrintDialogHost *QdUiPrintDialogsGetHost() {
  if (gHost == nullptr) gHost = std::make_unique<QdUiHeadlessPrintDialogs>();
  return gHost.get();
}

void QdUiPrintDialogsSetHost(std::unique_ptr<QdUiPrintDialogHost> host) {
  // Destroys the previous host, so a pointer obtained earlier from the getter must not be used
  // after this.
  gHost = std::move(host);
}
