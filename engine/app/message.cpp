// Sending the event loop's messages: to the default card, to an object, and a due pending
// message to its object. Each goes through the object's message entry point, so it passes the
// front scripts and the owner chain, sets the target and is held back by lockMessages, with the
// parameter values as a chain of parameters made for the call.
#include "engine/app/message.h"

#include "engine/app/globals.h"
#include "engine/app/media_playback.h"
#include "engine/app/mode_answers.h"
#include "engine/app/pending_command.h"
#include "engine/app/screen.h"
#include "engine/app/stack_input.h"
#include "engine/app/ui_screen.h"
#include "engine/script/script.h"
#include "engine/stack/stack.h"

QdObjectHandle gSavedDefaultStack;

namespace {

// A chain of parameters holding the values, freed with the chain.
class ParameterChain {
 public:
  ParameterChain() = default;
  ParameterChain(const ParameterChain &) = delete;
  ParameterChain &operator=(const ParameterChain &) = delete;
  ~ParameterChain() {
    while (QdParameter *parameter = first_) {
      first_ = parameter->next;
      delete parameter;
    }
  }
  void append(QdValueRef value) {
    auto *parameter = new QdParameter;
    parameter->setValue(value);
    *last_ = parameter;
    last_ = &parameter->next;
  }
  QdParameter *get() const { return first_; }

 private:
  QdParameter *first_ = nullptr;
  QdParameter **last_ = &first_;
};

}  // namespace

QdExecStatus QdEngineSendToDefaultCard(QdNameRef message, QdValueRef parameter) {
  QdObject *stack = gDefaultStack.get();
  QdObject *card = stack != nullptr ? stack->getCard(0) : nullptr;
  if (card == nullptr) return kQdExecStatusNotHandled;
  return QdEngineSendMessage(card, message, parameter);
}

QdExecStatus QdEngineSendMessage(QdObject *object, QdNameRef message, QdValueRef parameter) {
  ParameterChain parameters;
  if (parameter != nullptr) parameters.append(parameter);
  return object->message(message, parameters.get());
}

// "idle" goes only to an open object whose script has an idle handler, under the browse tool;
// it comes round again after the idle rate unless it failed. Otherwise it is dropped, so an
// object that closed or lost its handler stops idling.
namespace {

uint32_t EffectiveTool(QdObject *object) {
  QdObject *stack = object->getStack().get();
  return stack != nullptr ? gStackServices->getEffectiveTool(stack, object) : kQdToolBrowse;
}

// A control's idle also drives mouseWithin while the mouse is over it and mouseStillDown while
// it is pressed; any of them that succeeds keeps the idle timer going.
QdExecStatus DeliverControlIdle(QdControl *control) {
  if (control->getOpenCount() == 0 || EffectiveTool(control) != kQdToolBrowse)
    return kQdExecStatusNotHandled;
  QdObjectHandle self(control);
  QdExecStatus status = kQdExecStatusNotHandled;
  bool again = false;
  QdRectangle mouse = {control->lastMouseX, control->lastMouseY, 1, 1};
  if (control->isInRectangle(mouse)) {
    status = control->sendIfHandlerPresent(kQdHandlerFlagMouseWithin, gNameMouseWithin);
    again = status != kQdExecStatusError;
  }
  if (self.isValid() && (control->state & kQdObjectStatePressed) != 0) {
    status = control->sendIfHandlerPresent(kQdHandlerFlagMouseStillDown, gNameMouseStillDown);
    again = again || status != kQdExecStatusError;
  }
  if (self.isValid() && control->parseScript(false, false) &&
      (control->handlerFlags & kQdHandlerFlagIdle) != 0) {
    status = control->message(gNameIdle, nullptr, true, true);
    again = again || status != kQdExecStatusError;
  }
  if (again && self.isValid() && gScreen != nullptr)
    gScreen->addPendingMessage(control, gNameIdle, gIdleRate);
  return status;
}

// No script took "errorDialog": the engine shows the report itself, modal to the window of the
// failing object's stack.
void ShowErrorReport(QdObject *object, QdValueRef errors) {
  if (errors == nullptr || QdValueGetTypeCode(errors) != kQdValueTypeCodeString) return;
  const std::string report = QdScriptFormatErrorText(object, static_cast<QdStringRef>(errors));
  QdUiDialogsGetHost()->runErrorDialog(QdScriptReportProgramText(), report,
                                       QdUiScreenGetObjectWindowHost(object));
}

}  // namespace

QdExecStatus QdEngineDeliverIdle(QdObject *object) {
  if (QdControl *control = object->asControl()) return DeliverControlIdle(control);
  QdExecStatus served = kQdExecStatusNotHandled;
  if (QdEngineDeliverStackIdle(object, &served)) return served;
  if (object->getOpenCount() == 0 || !object->parseScript(false, false) ||
      (object->handlerFlags & kQdHandlerFlagIdle) == 0)
    return kQdExecStatusNotHandled;
  if (EffectiveTool(object) != kQdToolBrowse) return kQdExecStatusNotHandled;
  QdObjectHandle self(object);
  QdExecStatus status = object->message(gNameIdle, nullptr, true, true);
  if (status != kQdExecStatusError && self.isValid() && gScreen != nullptr)
    gScreen->addPendingMessage(object, gNameIdle, gIdleRate);
  return status;
}

QdExecStatus QdEngineDeliverTimerMessage(QdObject *object, QdNameRef message,
                                         QdProperListRef values) {
  if (QdNameIsEqualToCaseless(message, gNameIdle)) return QdEngineDeliverIdle(object);
  // The dispatcher's "internal" message is the mode's own timer, never a script message.
  if (object == gDispatch && QdNameIsEqualToCaseless(message, QdNAME("internal"))) {
    QdModeDispatcherTimer();
    return kQdExecStatusNormal;
  }
  // The tooltip window's "internal" and "internal2" show and hide the tip.
  if (QdTooltipStackTakeTimer(object, message)) return kQdExecStatusNormal;
  // A stack's "internal" is the auto-scroll of a menu cut to the screen.
  if (object->getChunkType() == kQdChunkTypeStack &&
      QdNameIsEqualToCaseless(message, gNameInternal)) {
    static_cast<QdStack *>(object)->menuScrollStep();
    return kQdExecStatusNormal;
  }
  // So is the dispatcher's "mediapoll", the timer of the sound and the movies.
  if (object == gDispatch && QdNameIsEqualToCaseless(message, QdNAME(kQdMediaPollMessage))) {
    QdMediaPollTimer();
    return kQdExecStatusNormal;
  }
  QdAutoRef<QdProperListRef> own_values = QdAutoRef<QdProperListRef>::Retained(values);
  if (QdControl *control = object->asControl()) {
    QdObjectHandle held(object);
    if (control->takeTimerMessage(message, own_values) || !held.isValid())
      return kQdExecStatusNormal;
    values = own_values.get();
  }
  ParameterChain parameters;
  const uint32_t count = values != nullptr ? QdProperListGetLength(values) : 0;
  for (uint32_t i = 0; i < count; ++i)
    parameters.append(QdProperListFetchElementAtIndex(values, i));
  QdObjectHandle self(object);
  // An error in a handler of "errorDialog" is not reported again through "errorDialog", which
  // could go round for ever: that message keeps the result and is not reported.
  const bool error_dialog = QdNameIsEqualToCaseless(message, gNameErrorDialog);
  QdExecStatus status = object->message(message, parameters.get(), true, error_dialog);
  if (error_dialog) {
    if (status == kQdExecStatusNotHandled && self.isValid() && !gLockErrorDialogs)
      ShowErrorReport(object, count != 0 ? QdProperListFetchElementAtIndex(values, 0) : nullptr);
    return status;
  }
  // Nobody took it: a message named like a command runs as that command with the same
  // parameters, unless the object keeps a private handler of that name. While lockMessages
  // is on nothing is delivered, so nothing runs in its place either.
  if (status != kQdExecStatusNotHandled || !self.isValid() || gEngineSettings.lockMessages ||
      object->findHandler(kQdHandlerTypeMessage, message, true) != nullptr)
    return status;
  QdAutoRef<QdStringRef> command;
  if (!QdPendingCommandText(message, count, &command)) return status;
  return object->doScript(command, parameters.get(), true);
}
