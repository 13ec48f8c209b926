// The runtime error types: sixteen named error types of the "runtime" domain, made in this
// order at start-up and released at shut-down.
#include "foundation/foundation.h"
#include "vm/machine/runtime_errors.h"

// Holds the error types that the raisers refer to, as global slots that are null until start-up
// fills them. One table joins each slot to its name and message template; creation walks the table
// to fill the slots, and release walks the same table to empty them. Raisers read the slots
// directly, so creation has to succeed before any of them is used and release has to come after
// the last use.
QdTypeInfoRef kQdScriptVariableUsedBeforeAssignedErrorTypeInfo = nullptr;
QdTypeInfoRef kQdScriptReturnValueTypeErrorTypeInfo = nullptr;
// Shared by the raisers for global and for local variables; the information they attach tells the
// two apart.
QdTypeInfoRef kQdScriptVariableValueTypeErrorTypeInfo = nullptr;
QdTypeInfoRef kQdScriptArgumentValueTypeErrorTypeInfo = nullptr;
QdTypeInfoRef kQdScriptNotABooleanValueErrorTypeInfo = nullptr;
QdTypeInfoRef kQdScriptNotAStringValueErrorTypeInfo = nullptr;
QdTypeInfoRef kQdScriptWrongNumberOfArgumentsErrorTypeInfo = nullptr;
QdTypeInfoRef kQdScriptForeignHandlerBindingErrorTypeInfo = nullptr;
QdTypeInfoRef kQdScriptPolymorphicHandlerBindingErrorTypeInfo = nullptr;
QdTypeInfoRef kQdScriptNoMatchingHandlerErrorTypeInfo = nullptr;
QdTypeInfoRef kQdScriptCannotSetReadOnlyPropertyErrorTypeInfo = nullptr;
QdTypeInfoRef kQdScriptPropertyUsedBeforeAssignedErrorTypeInfo = nullptr;
QdTypeInfoRef kQdScriptPropertyValueTypeErrorTypeInfo = nullptr;
QdTypeInfoRef kQdScriptNotAHandlerValueErrorTypeInfo = nullptr;
QdTypeInfoRef kQdScriptHandlerNotFoundErrorTypeInfo = nullptr;
QdTypeInfoRef kQdScriptPropertyNotFoundErrorTypeInfo = nullptr;

namespace {

// One row of the table that drives both creation and release, so that the two cannot disagree
// about which types exist.
struct ErrorTypeSpec {
  // The address of the global and not its value, since creation writes through it and release sets
  // it back to null.
  QdTypeInfoRef *slot;
  const char *name;
  // Words in %{...} are keys of the error's information and must be spelled as the raisers spell
  // them: the "parameter" pair fills %{parameter}.
  const char *message;
};

// A new error type needs a row here, a slot above and a declaration in the header. A slot without
// a row would stay null. Row order is creation order.
const ErrorTypeSpec kErrorTypes[] = {
    {&kQdScriptVariableUsedBeforeAssignedErrorTypeInfo,
     "zortavel.lang.VariableUsedBeforeAssignedError",
     "Variables must be assigned before being used - variable %{variable} in "
     "%{module}.%{handler}"},
    {&kQdScriptReturnValueTypeErrorTypeInfo, "zortavel.lang.ReturnValueTypeError",
     "Value is not of correct type for return - expected type %{type} when returning from "
     "%{module}.%{handler}"},
    {&kQdScriptVariableValueTypeErrorTypeInfo, "zortavel.lang.VariableValueTypeError",
     "Value is not of correct type for assignment to variable - expected type %{type} for "
     "assigning to variable %{variable} in %{module}.%{handler}"},
    {&kQdScriptArgumentValueTypeErrorTypeInfo, "zortavel.lang.ArgumentValueTypeError",
     "Value is not of correct type for passing as argument - expected type %{type} for passing "
     "to parameter %{parameter} of %{module}.%{handler}"},
    {&kQdScriptNotABooleanValueErrorTypeInfo, "zortavel.lang.NotABooleanValueError",
     "Value is not a boolean"},
    {&kQdScriptNotAStringValueErrorTypeInfo, "zortavel.lang.NotAStringValueError",
     "Value is not a string"},
    {&kQdScriptWrongNumberOfArgumentsErrorTypeInfo, "zortavel.lang.WrongNumberOfArgumentsError",
     "Wrong number of arguments passed to handler %{module}.%{handler}"},
    {&kQdScriptForeignHandlerBindingErrorTypeInfo, "zortavel.lang.ForeignHandlerBindingError",
     "Unable to bind foreign handler %{module}.%{handler}"},
    {&kQdScriptPolymorphicHandlerBindingErrorTypeInfo,
     "zortavel.lang.PolymorphicHandlerBindingError", "Unable to bind appropriate handler"},
    {&kQdScriptNoMatchingHandlerErrorTypeInfo, "zortavel.lang.NoMatchingHandlerError",
     "No matching handler for arguments with types (%{types}) - possible handlers "
     "(%{handlers})"},
    {&kQdScriptCannotSetReadOnlyPropertyErrorTypeInfo,
     "zortavel.lang.CannotSetReadOnlyPropertyError",
     "Cannot set read-only property %{module}.%{property}"},
    {&kQdScriptPropertyUsedBeforeAssignedErrorTypeInfo,
     "zortavel.lang.PropertyUsedBeforeAssignedError",
     "Properties must be set before begin used - property %{module}.%{property}"},
    {&kQdScriptPropertyValueTypeErrorTypeInfo, "zortavel.lang.PropertyValueTypeError",
     "Value is not of correct type for setting property - expected type %{type} for setting "
     "property %{module}.%{property}"},
    {&kQdScriptNotAHandlerValueErrorTypeInfo, "zortavel.lang.NotAHandlerValueError",
     "Value is not a handler"},
    {&kQdScriptHandlerNotFoundErrorTypeInfo, "zortavel.lang.HandlerNotFoundError",
     "No handler %{handler} in module %{module}"},
    {&kQdScriptPropertyNotFoundErrorTypeInfo, "zortavel.lang.PropertyNotFoundError",
     "No property %{property} in module %{module}"},
};

}  // namespace

// Stops at the first failure, so the slots of earlier rows are then filled while those of later
// rows have not been written.
bool QdScriptCreateRuntimeErrorTypes(void) {
  QdNameRef domain = QdNAME("runtime");
  if (domain == nullptr) return false;
  for (const ErrorTypeSpec &spec : kErrorTypes) {
    QdNameRef name = QdNAME(spec.name);
    QdStringRef message = QdSTR(spec.message);
    // The texts are tested first in the same condition, so the creation call is not reached with a
    // null name or message.
    if (name == nullptr || message == nullptr ||
        !QdNamedErrorTypeInfoCreate(name, domain, message, spec.slot))
      return false;
  }
  return true;
}

// Setting the slot to null after the release keeps a stale pointer from being read later and
// returns the table to its state before start-up.
void QdScriptReleaseRuntimeErrorTypes(void) {
  for (const ErrorTypeSpec &spec : kErrorTypes) {
    QdValueRelease(*spec.slot);
    *spec.slot = nullptr;
  }
}
