// doMenu's table of menu items and their scripts, the colormap lock, the image commands over
// the paint tools' editing and the widget forwards (see exec_interface_commands.h).
#include "engine/commands/exec_interface_commands.h"

#include <string.h>

#include "engine/controls/controls.h"
#include "engine/image/image.h"

namespace {

// The item is matched without regard to case but otherwise in full, so the three dots of "open
// stack..." are part of its name.
struct MenuItemRow {
  const char *item;
  const char *script;
};

// Lines after the first of a script begin with 32 blanks.
#define QD_MENU_LINE "\n                                "

// Neighbouring literals join into one script, with QD_MENU_LINE supplying the line breaks. A new
// item needs only a row here, as FindMenuItem takes the size from the table.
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
  // Searches from the last row, so a later row would win over an earlier one with the same item.
  // The test comes before the decrement, so the unsigned index stops at 0 without wrapping into
  // the body.
  for (size_t i = sizeof kMenuItems / sizeof kMenuItems[0]; i-- > 0;) {
    if (QdStringIsEqualToCString(item, kMenuItems[i].item, kQdStringOptionCompareCaseless))
      return &kMenuItems[i];
  }
  return nullptr;
}

enum : uint16_t {
  kErrorCropFilename = 136,
  kErrorFlipReferenced = 211,
  kErrorRotateFilename = 514,
};

// Null when no image is being painted or the active object is of another type; the type is checked
// before the cast, so callers need only test for null.
QdImage *ActiveImage() {
  QdObject *object = gActivePaintImage.get();
  return object != nullptr && object->getChunkType() == kQdChunkTypeImage
             ? static_cast<QdImage *>(object)
             : nullptr;
}

// Flipping asks this flag, while rotating and cropping ask HasFilename. The two are separate
// state, so one test cannot stand in for the other.
bool ShowsFile(const QdImage *image) {
  return image->getFlag(kQdImageFlagReferencesFile);
}

bool HasFilename(const QdImage *image) {
  return image->filename.get() != nullptr && !QdStringIsEmpty(image->filename);
}

// Brings the angle into 0 to 359 first. The remainder keeps the sign, so -90 stays -90 and then
// becomes 270; 450 becomes 90, and 720 becomes 0 and leaves the image untouched.
void RotateBy(QdImage *image, int32_t angle) {
  angle %= 360;
  if (angle < 0) angle += 360;
  if (angle != 0 && image != nullptr) image->rotate(angle);
}

// The cast relies on ForwardToWidget having checked the type, and any other caller must do the
// same. A widget without a root takes nothing and gives false.
bool DispatchToRootWidget(QdObject *widget, QdNameRef handler, QdProperListRef arguments) {
  QdValueRef root = static_cast<QdWidget *>(widget)->getRootWidget();
  return root != nullptr && QdWidgetDispatchWithList(root, handler, arguments);
}

// Packs the argument into a list of one, or an empty list when it is null. A null object, one that
// is not a widget, or a list that cannot be made ends the call silently, and the dispatcher's
// answer is not reported.
void ForwardToWidget(QdObject *widget, QdNameRef handler, QdValueRef argument) {
  if (widget == nullptr || widget->getChunkType() != kQdChunkTypeWidget) return;
  QdAutoRef<QdProperListRef> arguments;
  if (!QdProperListCreate(argument != nullptr ? &argument : nullptr, argument != nullptr ? 1 : 0,
                          &arguments))
    return;
  gExecWidgetDispatch(widget, handler, arguments);
}

}  // namespace

// ForwardToWidget calls through this pointer, so replacing it redirects all four widget commands
// below.
QdExecWidgetDispatch gExecWidgetDispatch = DispatchToRootWidget;

bool gLockColormap = false;

// An unknown item is not an error: the text goes into the result and the script carries on, so
// only the result shows that nothing was done.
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
  // The menu script runs in the context's object, so without one there is nowhere to run it and
  // the command fails.
  QdObject *object = ctx.getObject();
  if (object == nullptr || !QdStringCreateWithCString(row->script, &script)) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  // Only an error is passed on; other outcomes of the menu script leave the context's status as it
  // was.
  if (object->doScript(script, nullptr, false) == kQdExecStatusError)
    ctx.setStatus(kQdExecStatusError);
}

void QdExecInterfaceLockColormap(QdExecContext &) {
  gLockColormap = true;
}

void QdExecInterfaceUnlockColormap(QdExecContext &) {
  gLockColormap = false;
}

void QdExecInterfaceFlipSelection(QdExecContext &ctx, bool horizontal) {
  QdImage *active = ActiveImage();
  if (active == nullptr) return;
  // The check comes before the flip, so a refused image is left unchanged.
  if (ShowsFile(active)) {
    ctx.throwError(kErrorFlipReferenced);
    return;
  }
  active->flip(horizontal);
}

void QdExecInterfaceFlipImage(QdExecContext &ctx, QdObject *object, bool horizontal) {
  QdImage *image = static_cast<QdImage *>(object);
  // Saved before selectAll, which switches to the select tool, so the user's own tool can be put
  // back.
  const uint32_t return_tool = gEngineSettings.tool;
  if (ShowsFile(image)) {
    // A picture shown from a file has its own flip and returns here, before the selection or the
    // tool is touched.
    image->flipReferenced(horizontal);
    return;
  }
  // Selecting the whole picture makes the image the active one under the select tool.
  image->selectAll();
  QdImage *active = ActiveImage();
  if (active != nullptr && ShowsFile(active)) {
    ctx.throwError(kErrorFlipReferenced);
  } else if (active != nullptr) {
    active->flip(horizontal);
  }
  gEngineSettings.tool = return_tool;
  if ((active = ActiveImage()) != nullptr) active->finishPaintTool();
  if (!ctx.hasError() && ActiveImage() != nullptr) QdExecInterfaceFlipSelection(ctx, horizontal);
}

void QdExecInterfaceRotateSelection(QdExecContext &, int32_t angle) {
  RotateBy(ActiveImage(), angle);
}

void QdExecInterfaceRotateImage(QdExecContext &ctx, QdObject *object, int32_t angle) {
  QdImage *image = static_cast<QdImage *>(object);
  // The object is cast and read without a check, so the caller must pass an image and not null. An
  // image with a file name is refused, whatever its flag says.
  if (HasFilename(image)) {
    ctx.throwError(kErrorRotateFilename);
    return;
  }
  RotateBy(image, angle);
}

void QdExecInterfaceCrop(QdExecContext &ctx, QdObject *object, const QdRectangle &rectangle) {
  // Unlike rotating, cropping accepts null and does nothing.
  if (object == nullptr) return;
  QdImage *image = static_cast<QdImage *>(object);
  if (HasFilename(image)) {
    ctx.throwError(kErrorCropFilename);
    return;
  }
  // A failed crop sets the error status without an error number, unlike the refusal above.
  if (!image->crop(&rectangle)) ctx.setStatus(kQdExecStatusError);
}

void QdExecEngineDoInWidget(QdExecContext &, QdStringRef script, QdObject *widget) {
  // The widget gets the script text as the single argument of its handler; it is not run here.
  ForwardToWidget(widget, QdNAME("OnDo"), script);
}

void QdExecInterfaceLaunchUrlInWidget(QdExecContext &, QdStringRef url, QdObject *widget) {
  ForwardToWidget(widget, QdNAME("OnLaunchUrl"), url);
}

void QdExecInterfaceGoBackInWidget(QdExecContext &, QdObject *widget) {
  // No argument means the handler is called with an empty list.
  ForwardToWidget(widget, QdNAME("OnGoBack"), nullptr);
}

void QdExecInterfaceGoForwardInWidget(QdExecContext &, QdObject *widget) {
  ForwardToWidget(widget, QdNAME("OnGoForward"), nullptr);
}

// Until this is called, gScriptDoInWidget keeps whatever it held, so it must run before a script
// uses the command.
void QdExecInterfaceCommandsInstall() {
  gScriptDoInWidget = QdExecEngineDoInWidget;
}
