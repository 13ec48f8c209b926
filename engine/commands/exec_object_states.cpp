// Object states, menu items, show and hide, and the interface locks (see exec_object_states.h).
#include "engine/commands/exec_object_states.h"

#include "engine/app/app.h"
#include "engine/commands/command_settings.h"
#include "engine/object/object.h"
#include "engine/stack/stack.h"

namespace {

void SetState(QdExecContext &ctx, const QdObjectPtr &object, uint32_t property, bool value) {
  object.object->setPropertyToBool(&ctx, object.partId, property, false, value);
}

}  // namespace

void QdExecInterfaceEditMenuItem(QdExecContext &ctx, QdObject *button, uint32_t part,
                                 uint32_t start, QdMenuItemEdit edit) {
  QdAutoRef<QdStringRef> text, edited;
  if (!button->getPropertyAsString(&ctx, part, kQdPropertyIdText, false, &text)) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  if (!QdMenuItemEditText(text, start, edit, &edited)) return;
  button->setPropertyToString(&ctx, part, kQdPropertyIdText, false, edited);
}

void QdExecInterfaceShowObject(QdExecContext &ctx, const QdObjectPtr &object,
                               const QdPoint *location) {
  if (location != nullptr) {
    object.object->setPropertyToPoint(&ctx, object.partId, kQdPropertyIdLocation, false, *location);
    if (ctx.hasError()) {
      ctx.setStatus(kQdExecStatusError);
      return;
    }
  }
  SetState(ctx, object, kQdPropertyIdVisible, true);
  if (!ctx.hasError()) ctx.setStatus(kQdExecStatusNormal);
}

void QdExecInterfaceHideObject(QdExecContext &ctx, const QdObjectPtr &object) {
  SetState(ctx, object, kQdPropertyIdVisible, false);
}

// Linked text is drawn underlined while groups are shown; every stack redraws.
void QdExecInterfaceShowGroups(QdExecContext &) {
  gUnderlineLinks = true;
  QdRedrawRequestUpdate();
}

void QdExecInterfaceHideGroups(QdExecContext &) {
  gUnderlineLinks = false;
  QdRedrawRequestUpdate();
}

// The menu bar belongs to the desktop, which this engine leaves as it is. The desktop's
// taskbar is its own too: asking to hide or show it answers "not supported".
void QdExecInterfaceShowMenuBar(QdExecContext &) {}
void QdExecInterfaceHideMenuBar(QdExecContext &) {}
void QdExecInterfaceShowTaskBar(QdExecContext &) {
  if (gScreen == nullptr || !gScreen->showTaskBar()) QdResultSetCString("not supported");
}
void QdExecInterfaceHideTaskBar(QdExecContext &) {
  if (gScreen == nullptr || !gScreen->hideTaskBar()) QdResultSetCString("not supported");
}

void QdExecInterfaceLockCursor(QdExecContext &) {
  gLockCursor = true;
}

void QdExecInterfaceUnlockCursor(QdExecContext &) {
  gLockCursor = false;
  if (gScreen != nullptr) gScreen->updateCursors();
}

void QdExecInterfaceLockMenus(QdExecContext &) {
  gLockMenus = true;
}

void QdExecInterfaceUnlockMenus(QdExecContext &) {
  gLockMenus = false;
}

void QdExecInterfaceLockMoves(QdExecContext &) {
  if (gScreen != nullptr) gScreen->setLockMoves(true);
}

void QdExecInterfaceUnlockMoves(QdExecContext &) {
  if (gScreen != nullptr) gScreen->setLockMoves(false);
}

void QdExecInterfaceLockRecent(QdExecContext &) {
  gLockRecent = true;
}

void QdExecInterfaceUnlockRecent(QdExecContext &) {
  gLockRecent = false;
}
