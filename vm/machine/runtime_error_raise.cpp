// The raisers of the runtime errors: each fills the error's information with the names of the
// module, definitions, parameters and registers involved, the expected type and the offending
// value, then makes the error pending.
#include <stdarg.h>

#include "foundation/foundation.h"
#include "vm/machine/definition_info.h"
#include "vm/machine/instance.h"
#include "vm/machine/runtime_errors.h"

namespace {

// Turns a failure found while running or binding a script into a pending error. The typed raisers
// read names and types out of the instance's module and hand them on as key and value pairs ended
// by a null key; the keys are the words that the message templates of the error types use as
// placeholders. Failures with no error type of their own become generic errors, with either a
// reason text or a message template. The error types must have been created before a typed raiser
// is called.
QdNameRef ModuleName(QdScriptInstance *instance) {
  return instance->module->name;
}

// The definition has to belong to the module of this same instance, since the name is looked up in
// that module.
QdNameRef DefinitionName(QdScriptInstance *instance, const QdScriptDefinition *definition) {
  return QdScriptGetNameOfDefinition(instance->module, definition);
}

// The texts joined by "," of the group's handler names and of the argument values' types.
bool CopyGroupHandlerNames(QdScriptModule *module, const QdScriptDefinition *group,
                           QdStringRef *r_text) {
  // The cast relies on the caller passing a group definition; the kind is not checked here.
  const auto *members = reinterpret_cast<const QdScriptDefinitionGroupDefinition *>(group);
  QdAutoRef<QdListRef> list;
  if (!QdListCreateWithDelimiterChar(',', &list)) return false;
  for (uint32_t i = 0; i < members->handler_count; i++) {
    // The group stores positions in the module's definition table, not pointers, so the module
    // that owns the group is needed to reach its handlers.
    const QdScriptDefinition *handler = module->definitions[members->handlers[i]];
    if (!QdListAppend(list, QdNameGetString(QdScriptGetNameOfDefinition(module, handler))))
      return false;
  }
  // For handlers named DoA and DoB the text is "DoA,DoB", with no space after the comma.
  return QdListCopyAsString(list, r_text);
}

// Describes the type of each argument and not its value, since it is the types that decide whether
// a handler matches. With no arguments the loop does not run and the text comes from an empty
// list.
bool CopyArgumentTypeDescriptions(QdProperListRef arguments, QdStringRef *r_text) {
  QdAutoRef<QdListRef> list;
  if (!QdListCreateWithDelimiterChar(',', &list)) return false;
  uint32_t count = QdProperListGetLength(arguments);
  for (uint32_t i = 0; i < count; i++) {
    // Declared inside the loop so that each pass starts with an empty reference for the next
    // description.
    QdAutoRef<QdStringRef> description;
    QdValueRef argument = QdProperListFetchElementAtIndex(arguments, i);
    if (!QdValueCopyDescription(QdValueGetTypeInfo(argument), &description) ||
        !QdListAppend(list, description))
      return false;
  }
  return QdListCopyAsString(list, r_text);
}

// A typed constant, because a variable argument list does no conversion to the expected type: the
// reader of the pairs fetches a const char pointer and must find one of that width.
constexpr const char *kEnd = nullptr;

}  // namespace

// The result is false even when the text could not be made, so a caller cannot tell the two cases
// apart from the return value.
bool QdScriptThrowGenericReason(const char *reason) {
  QdStringRef text = QdSTR(reason);
  return text != nullptr && QdErrorThrowGeneric(text);
}

// Unlike the reason form, the text given here becomes the message template itself, and the pairs
// fill its placeholders: "name" supplies %{name}.
bool QdScriptThrowGenericMessage(const char *message_template, ...) {
  QdStringRef text = QdSTR(message_template);
  // Tested before va_start, so this early return has no va_end to match.
  if (text == nullptr) return false;
  va_list pairs;
  va_start(pairs, message_template);
  QdAutoRef<QdErrorRef> error;
  bool made = QdErrorCreateWithMessageV(&error, kQdGenericErrorTypeInfo, text, pairs);
  va_end(pairs);
  // If the error could not be made there is nothing to raise, but the caller still gets false.
  if (made) QdErrorThrow(error);
  return false;
}

extern "C" {

// Takes a bare name, because a property that was not found has no definition from which a name
// could be read. The handler counterpart does the same.
bool QdScriptThrowPropertyNotFoundError(QdScriptInstance *instance, QdNameRef property) {
  return QdErrorCreateAndThrow(kQdScriptPropertyNotFoundErrorTypeInfo, "module",
                               ModuleName(instance), "property", property, kEnd);
}

bool QdScriptThrowPropertyIsReadOnlyError(QdScriptInstance *instance, QdNameRef property) {
  return QdErrorCreateAndThrow(kQdScriptCannotSetReadOnlyPropertyErrorTypeInfo, "module",
                               ModuleName(instance), "property", property, kEnd);
}

bool QdScriptThrowHandlerNotFoundError(QdScriptInstance *instance, QdNameRef handler) {
  return QdErrorCreateAndThrow(kQdScriptHandlerNotFoundErrorTypeInfo, "module",
                               ModuleName(instance), "handler", handler, kEnd);
}

bool QdScriptThrowPropertyUsedBeforeAssignedError(QdScriptInstance *instance,
                                                  const QdScriptDefinition *property) {
  return QdErrorCreateAndThrow(kQdScriptPropertyUsedBeforeAssignedErrorTypeInfo, "module",
                               ModuleName(instance), "property", DefinitionName(instance, property),
                               kEnd);
}

// The expected type comes from the caller here, whereas the raisers for arguments, return values
// and variables look it up in the module themselves.
bool QdScriptThrowInvalidPropertyValueError(QdScriptInstance *instance,
                                            const QdScriptDefinition *property,
                                            QdTypeInfoRef expected, QdValueRef value) {
  return QdErrorCreateAndThrow(kQdScriptPropertyValueTypeErrorTypeInfo, "module",
                               ModuleName(instance), "property", DefinitionName(instance, property),
                               "type", expected, "value", value, kEnd);
}

bool QdScriptThrowWrongNumberOfArgumentsError(QdScriptInstance *instance,
                                              const QdScriptDefinition *handler,
                                              uint32_t argument_count) {
  return QdErrorCreateAndThrow(kQdScriptWrongNumberOfArgumentsErrorTypeInfo, "module",
                               ModuleName(instance), "handler", DefinitionName(instance, handler),
                               kEnd);
}

// The parameter is an index into the handler's signature, used for both the name and the type so
// that the two describe the same parameter.
bool QdScriptThrowInvalidArgumentError(QdScriptInstance *instance,
                                       const QdScriptDefinition *handler, uint32_t parameter,
                                       QdValueRef value) {
  QdScriptModule *module = instance->module;
  return QdErrorCreateAndThrow(kQdScriptArgumentValueTypeErrorTypeInfo, "module",
                               ModuleName(instance), "handler", DefinitionName(instance, handler),
                               "parameter", QdScriptGetNameOfParameter(module, handler, parameter),
                               "type", QdScriptGetTypeOfParameter(module, handler, parameter),
                               "value", value, kEnd);
}

// The expected type is the return type declared by the handler, so the caller supplies just the
// value that failed to match.
bool QdScriptThrowInvalidReturnValueError(QdScriptInstance *instance,
                                          const QdScriptDefinition *handler, QdValueRef value) {
  return QdErrorCreateAndThrow(kQdScriptReturnValueTypeErrorTypeInfo, "module",
                               ModuleName(instance), "handler", DefinitionName(instance, handler),
                               "type", QdScriptGetReturnTypeOfHandler(instance->module, handler),
                               "value", value, kEnd);
}

// The message of this error type has no placeholders; the value still travels in the error's
// information, where code that catches the error can read it. The string and boolean raisers below
// work the same way.
bool QdScriptThrowNotAHandlerValueError(QdValueRef value) {
  return QdErrorCreateAndThrow(kQdScriptNotAHandlerValueErrorTypeInfo, "value", value, kEnd);
}

bool QdScriptThrowNotAStringValueError(QdValueRef value) {
  return QdErrorCreateAndThrow(kQdScriptNotAStringValueErrorTypeInfo, "value", value, kEnd);
}

bool QdScriptThrowNotABooleanValueError(QdValueRef value) {
  return QdErrorCreateAndThrow(kQdScriptNotABooleanValueErrorTypeInfo, "value", value, kEnd);
}

bool QdScriptThrowGlobalVariableUsedBeforeAssignedError(QdScriptInstance *instance,
                                                        const QdScriptDefinition *variable) {
  return QdErrorCreateAndThrow(kQdScriptVariableUsedBeforeAssignedErrorTypeInfo, "module",
                               ModuleName(instance), "variable", DefinitionName(instance, variable),
                               kEnd);
}

// Uses the same error type as the raiser for local variables, but finds the expected type through
// the variable's own definition.
bool QdScriptThrowInvalidGlobalVariableValueError(QdScriptInstance *instance,
                                                  const QdScriptDefinition *variable,
                                                  QdValueRef value) {
  return QdErrorCreateAndThrow(kQdScriptVariableValueTypeErrorTypeInfo, "module",
                               ModuleName(instance), "variable", DefinitionName(instance, variable),
                               "type", QdScriptGetTypeOfDefinition(instance->module, variable),
                               "value", value, kEnd);
}

// A register index has meaning only within one handler, so the handler is needed to find the
// variable's name and is also reported beside it.
bool QdScriptThrowLocalVariableUsedBeforeAssignedError(QdScriptInstance *instance,
                                                       const QdScriptDefinition *handler,
                                                       uint32_t register_index) {
  return QdErrorCreateAndThrow(
      kQdScriptVariableUsedBeforeAssignedErrorTypeInfo, "module", ModuleName(instance), "handler",
      DefinitionName(instance, handler), "variable",
      QdScriptGetNameOfRegister(instance->module, handler, register_index), kEnd);
}

// The name and the expected type are both looked up with the same handler and register index, so
// they must be the pair that the failed assignment used.
bool QdScriptThrowInvalidLocalVariableValueError(QdScriptInstance *instance,
                                                 const QdScriptDefinition *handler,
                                                 uint32_t register_index, QdValueRef value) {
  QdScriptModule *module = instance->module;
  return QdErrorCreateAndThrow(
      kQdScriptVariableValueTypeErrorTypeInfo, "module", ModuleName(instance), "handler",
      DefinitionName(instance, handler), "variable",
      QdScriptGetNameOfRegister(module, handler, register_index), "type",
      QdScriptGetTypeOfRegister(module, handler, register_index), "value", value, kEnd);
}

// Two texts have to be built before the error can be made. A group of DoA and DoB yields a message
// that ends in "possible handlers (DoA,DoB)".
bool QdScriptThrowNoMatchingHandlerError(QdScriptInstance *instance,
                                         const QdScriptDefinition *group,
                                         QdProperListRef arguments) {
  QdAutoRef<QdStringRef> handlers, types;
  // When either text fails, the no-matching-handler error is not raised and false is returned with
  // whatever that failure left behind.
  if (!CopyGroupHandlerNames(instance->module, group, &handlers) ||
      !CopyArgumentTypeDescriptions(arguments, &types))
    return false;
  // The raw pointers are taken with get() because a variable argument list would not convert the
  // QdAutoRef wrappers to the references they hold.
  return QdErrorCreateAndThrow(kQdScriptNoMatchingHandlerErrorTypeInfo, "handlers", handlers.get(),
                               "types", types.get(), kEnd);
}

bool QdScriptThrowUnableToBindForeignHandlerError(QdScriptInstance *instance,
                                                  const QdScriptDefinition *handler) {
  return QdErrorCreateAndThrow(kQdScriptForeignHandlerBindingErrorTypeInfo, "module",
                               ModuleName(instance), "handler", DefinitionName(instance, handler),
                               kEnd);
}

// This and the fixed-text raisers below differ only in their reason; they take no instance, so the
// error does not say which module or handler was involved.
bool QdScriptThrowUnknownLanguageError(void) {
  return QdScriptThrowGenericReason("unknown language");
}

bool QdScriptThrowUnknownCallingConventionError(void) {
  return QdScriptThrowGenericReason("unknown calling convention");
}

bool QdScriptThrowNoFunctionInBindingError(void) {
  return QdScriptThrowGenericReason("no function specified in binding string");
}

bool QdScriptThrowUnableToLoadForeignLibraryError(void) {
  return QdScriptThrowGenericReason("unable to load foreign library");
}

bool QdScriptThrowObjcNotSupportedError(void) {
  return QdScriptThrowGenericReason("objc binding not supported on this platform");
}

bool QdScriptThrowJavaNotSupportedError(void) {
  return QdScriptThrowGenericReason("java binding not supported on this platform");
}

bool QdScriptThrowUnknownThreadAffinityError(void) {
  return QdScriptThrowGenericReason("unknown thread affinity specified in binding string");
}

bool QdScriptThrowBindingError(QdStringRef reason) {
  return QdErrorCreateAndThrow(kQdGenericErrorTypeInfo, "reason", reason, kEnd);
}

// Here true means success: the error is handed back through r_error and nothing is made pending,
// so raising it is left to the caller. False means that no error was made.
bool QdScriptCreateErrorPropagatedWithoutObjectError(QdErrorRef *r_error) {
  QdStringRef reason = QdSTR("error propagated without error object");
  if (reason == nullptr) return false;
  return QdErrorCreateS(r_error, kQdGenericErrorTypeInfo, "reason", reason, kEnd);
}

}  // extern "C"
