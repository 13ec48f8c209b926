// doMenu's table of menu items and their scripts, the colormap lock and the widget forwards
// (see exec_interface_commands.h).
#include "engine/commands/exec_interface_commands.h"

#include <string.h>

#include "engine/controls/controls.h"

namespace {

struct MenuItemRow {
  const char *item;
  const char *script;
};

// Lines after the first of a script begin with 32 blanks.
#define QD_MENU_LINE "\n                                "

const MenuItemRow kMenuItems[] = {
    {"new stack...",
     "create stack" QD_MENU_LINE "set the mainStack of the topStack to \"Home\"" QD_MENU_LINE
     "modal \"Stack Properties\""},
    {"open stack...",
     "answer file \"Choose a stack to open...\"" QD_MENU_LINE "if it is not empty then" QD_MENU_LINE
     "set the cursor to watch" QD_MENU_LINE "topLevel it" QD_MENU_LINE "end if"},
    {"close stack", "close this stack"},
    {"compact stack", "compact stack"},
    {"print card", "print this card"},
    {"print stack...", "print this stack"},
    {"quit hypercard", "quit"},
    {"quit", "quit"},
    {"undo", "undo"},
    {"cut", "cut"},
    {"copy", "copy"},
    {"paste", "paste"},
    {"new card", "create card"},
    {"delete card", "delete this card"},
    {"cut card", "cut this card"},
    {"copy card", "copy this card"},
    {"background", "edit background"},
    {"back", "go back"},
    {"home", "go home"},
    {"help", "help"},
    {"recent", "go recent"},
    {"first", "go to first card"},
    {"prev", "go to prev card"},
    {"next", "go to next card"},
    {"last", "go to last card"},
    {"find...", "modeless \"Find\""},
    {"message", "modeless \"Message Box\""},
    {"bring closer", "set the layer of the selobj to the layer of the selobj+1"},
    {"send farther", "set the layer of the selobj to the layer of the selobj-1"},
    {"new button", "create button"},
    {"new field", "create field"},
    {"new background", "create background"},
};

#undef QD_MENU_LINE

const MenuItemRow *FindMenuItem(QdStringRef item) {
  for (size_t i = sizeof kMenuItems / sizeof kMenuItems[0]; i-- > 0;) {
    if (QdStringIsEqualToCString(item, kMenuItems[i].item, kQdStringOptionCompareCaseless))
      return &kMenuItems[i];
  }
  return nullptr;
}

bool DispatchToRootWidget(QdObject *widget, QdNameRef handler, QdProperListRef arguments) {
  QdValueRef root = static_cast<QdWidget *>(widget)->getRootWidget();
  return root != nullptr && QdWidgetDispatchWithList(root, handler, arguments);
}

void ForwardToWidget(QdObject *widget, QdNameRef handler, QdValueRef argument) {
  if (widget == nullptr || widget->getChunkType() != kQdChunkTypeWidget) return;
  QdAutoRef<QdProperListRef> arguments;
  if (!QdProperListCreate(argument != nullptr ? &argument : nullptr, argument != nullptr ? 1 : 0,
                          &arguments))
    return;
  gExecWidgetDispatch(widget, handler, arguments);
}

}  // namespace

QdExecWidgetDispatch gExecWidgetDispatch = DispatchToRootWidget;

bool gLockColormap = false;

void QdExecInterfaceDomenu(QdExecContext &ctx, QdStringRef item) {
  const MenuItemRow *row = FindMenuItem(item);
  if (row == nullptr) {
    QdAutoRef<QdStringRef> text;
    if (!QdStringFormat(&text, "doMenu \"%@\" not implemented", item)) {
      ctx.setStatus(kQdExecStatusError);
      return;
    }
    QdResultSetValue(text);
    return;
  }
  QdAutoRef<QdStringRef> script;
  QdObject *object = ctx.getObject();
  if (object == nullptr || !QdStringCreateWithCString(row->script, &script)) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  if (object->doScript(script, nullptr, false) == kQdExecStatusError)
    ctx.setStatus(kQdExecStatusError);
}

void QdExecInterfaceLockColormap(QdExecContext &) {
  gLockColormap = true;
}

void QdExecInterfaceUnlockColormap(QdExecContext &) {
  gLockColormap = false;
}

void QdExecEngineDoInWidget(QdExecContext &, QdStringRef script, QdObject *widget) {
  ForwardToWidget(widget, QdNAME("OnDo"), script);
}

void QdExecInterfaceLaunchUrlInWidget(QdExecContext &, QdStringRef url, QdObject *widget) {
  ForwardToWidget(widget, QdNAME("OnLaunchUrl"), url);
}

void QdExecInterfaceGoBackInWidget(QdExecContext &, QdObject *widget) {
  ForwardToWidget(widget, QdNAME("OnGoBack"), nullptr);
}

void QdExecInterfaceGoForwardInWidget(QdExecContext &, QdObject *widget) {
  ForwardToWidget(widget, QdNAME("OnGoForward"), nullptr);
}

void QdExecInterfaceCommandsInstall() {
  gScriptDoInWidget = QdExecEngineDoInWidget;
}
