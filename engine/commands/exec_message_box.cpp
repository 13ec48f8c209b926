// The message box stack and the desktop's server settings (see exec_message_box.h).
#include "engine/commands/exec_message_box.h"

#include "engine/commands/exec_stack_windows.h"

namespace {

// Falls back to the default stack when the running object has no stack; null when there is no
// stack to search from or the search finds nothing.
QdStack *FindMessageBox(QdExecContext &ctx) {
  QdStack *from = QdExecInterfaceStackOf(ctx.getObject());
  if (from == nullptr) from = QdStackGetDefault();
  return from != nullptr ? from->findStackByName(QdNAME("Message Box")) : nullptr;
}

}  // namespace

void QdExecInterfaceShowMessageBox(QdExecContext &ctx) {
  QdStack *box = FindMessageBox(ctx);
  if (box == nullptr) return;
  QdStack *running = QdExecInterfaceStackOf(ctx.getObject());
  // The window is placed by the running object's stack, or by the box's own rectangle when there
  // is none.
  const QdRectangle reference = running != nullptr ? running->rect : box->rect;
  // Any result other than 1 counts as a failed opening and becomes the context's error status.
  if (box->openWindow(reference, kQdStackModePalette, nullptr, 0, 0) != 1)
    ctx.setStatus(kQdExecStatusError);
}

void QdExecInterfaceHideMessageBox(QdExecContext &ctx) {
  if (QdStack *box = FindMessageBox(ctx)) box->close();
}

uint32_t QdDesktopGetErrorMode() {
  return 0;
}

uint32_t QdDesktopGetOutputLineEndings() {
  return 2;
}

uint32_t QdDesktopGetOutputTextEncoding() {
  return 0;
}

uint32_t QdDesktopGetSessionLifetime() {
  return 0;
}

// Each call adds a reference, which the caller has to release although the string is shared.
QdStringRef QdDesktopGetSessionText() {
  return static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
}
