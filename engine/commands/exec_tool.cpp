// Choosing the current tool. The editing state of images and players, native layers and the
// dispatcher's listeners follow the tool once their subsystems exist; here the tool changes,
// the stack windows take its cursor, the focused stack proposes its menu bar again, the undo
// list and selection are cleared, the paint selection ends out of the select tool, idle is
// rescheduled and "newTool" is sent.
#include "engine/commands/exec_tool.h"

#include "engine/app/app.h"
#include "engine/controls/controls.h"
#include "engine/image/image.h"
#include "engine/script/script.h"
#include "engine/stack/stack.h"
#include "foundation/api/auto_ref.h"

namespace {

enum : uint16_t { kErrorBadTool = 61 };
enum : uint32_t { kToolPointer = 16 };

// Idle starts again from now for the object and its stack's current card.
void RescheduleIdle(QdObject *object) {
  if (gScreen == nullptr || object == nullptr) return;
  QdObject *stack = object->getStack().get();
  QdObject *card = stack != nullptr ? stack->getCard(0) : nullptr;
  for (QdObject *target : {object, card}) {
    if (target == nullptr || target->getOpenCount() == 0) continue;
    gScreen->cancelPendingMessage(target, gNameIdle, nullptr);
    gScreen->addPendingMessage(target, gNameIdle, gIdleRate);
  }
}

}  // namespace

void QdChooseTool(QdExecContext &ctx, QdStringRef name, uint32_t number) {
  QdAutoRef<QdStringRef> toolName;
  if (number == 0) {
    if (name == nullptr || !QdToolNumberFromName(name, &number)) {
      ctx.throwError(kErrorBadTool);
      return;
    }
    toolName = QdAutoRef<QdStringRef>::Retained(name);
  } else {
    const char *text = QdToolName(number);
    if (text == nullptr || !QdStringCreateWithCString(text, &toolName)) {
      ctx.throwError(kErrorBadTool);
      return;
    }
  }
  if (number == gEngineSettings.tool) return;
  // A paint drag or polygon in progress ends before the tool changes.
  QdObject *painted = gPaintLastImage.get();
  if (painted != nullptr && painted->getChunkType() == kQdChunkTypeImage)
    static_cast<QdImage *>(painted)->finishTracking();
  gEngineSettings.tool = number;
  if (gScreen != nullptr) gScreen->updateCursors();
  // Out of the browse tool an installed menu bar stays; back in it the stack's own returns.
  QdStackUpdateFocusedMenuBar();
  QdUndoListClear(&gUndoList);
  if (number != kToolPointer) gSelection.clear(true);
  // The image painted on with the select tool keeps its marquee, and stays the selected image,
  // only while that tool does.
  if (number != kQdPaintToolSelect) {
    QdObject *active = gActivePaintImage.get();
    if (active != nullptr && active->getChunkType() == kQdChunkTypeImage)
      static_cast<QdImage *>(active)->finishPaintTool();
    gActivePaintImage = QdObjectHandle();
  }
  QdObject *object = ctx.getObject();
  if (number == kQdToolBrowse) RescheduleIdle(object);
  // Outside the browse tool players are drawn by the engine, so that they can be edited.
  gPlayerServices->sync(nullptr, nullptr);
  // Widgets start editing out of the browse tool and fire their deferred timers back in it.
  QdWidgetsToolChanged(number);
  if (object != nullptr) {
    QdParameter parameter;
    parameter.setValue(toolName.get());
    object->message(gNameNewTool, &parameter);
  }
}

void QdExecInterfaceGetTool(QdExecContext &ctx, QdStringRef &r_value) {
  const char *name = QdToolName(gEngineSettings.tool);
  if (!QdStringFormat(&r_value, "%s tool", name != nullptr ? name : "undefined"))
    ctx.setStatus(kQdExecStatusError);
}

void QdExecInterfaceSetTool(QdExecContext &ctx, QdStringRef value) {
  QdChooseTool(ctx, value, 0);
}
