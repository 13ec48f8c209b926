// The machine's runtime error types, made at start-up, and the operations that raise them with
// the module, definition and value information their messages name. Every raiser returns false.
#pragma once

#include "vm/machine/module.h"

// Declares the shared error types and the functions that raise them, with C linkage so that the
// exported names are not mangled. Start-up calls the creating function, the machine then raises
// errors as checks fail, and shut-down calls the releasing one. Because a raiser gives false, a
// function that itself reports failure by false can raise and leave in one statement, as the
// module code does with its messages. Raisers that take an instance use it to find the module
// whose name and definitions go into the error.
QD_EXTERN_C_BEGIN

// The sixteen error types, in the order start-up creates them; alive until shut-down.
QD_EXPORT extern QdTypeInfoRef kQdScriptVariableUsedBeforeAssignedErrorTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdScriptReturnValueTypeErrorTypeInfo;
// Covers both global variables and handler registers, so code that tests for this type catches
// either kind of assignment.
QD_EXPORT extern QdTypeInfoRef kQdScriptVariableValueTypeErrorTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdScriptArgumentValueTypeErrorTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdScriptNotABooleanValueErrorTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdScriptNotAStringValueErrorTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdScriptWrongNumberOfArgumentsErrorTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdScriptForeignHandlerBindingErrorTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdScriptPolymorphicHandlerBindingErrorTypeInfo;
// Its information holds two comma-joined texts, the possible handlers and the argument types,
// instead of single names.
QD_EXPORT extern QdTypeInfoRef kQdScriptNoMatchingHandlerErrorTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdScriptCannotSetReadOnlyPropertyErrorTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdScriptPropertyUsedBeforeAssignedErrorTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdScriptPropertyValueTypeErrorTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdScriptNotAHandlerValueErrorTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdScriptHandlerNotFoundErrorTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdScriptPropertyNotFoundErrorTypeInfo;

// Called by start-up and shut-down.
bool QdScriptCreateRuntimeErrorTypes(void);
// Leaves every slot null, so no typed raiser may be called afterwards unless the types are created
// again.
void QdScriptReleaseRuntimeErrorTypes(void);

// The generic error with a fixed reason, and with a message template of its own followed by
// (const char *key, QdValueRef value) pairs ended by a null key.
bool QdScriptThrowGenericReason(const char *reason);
// The compiler does not check the pairs: a value must follow each key, and without the closing
// null key the reading would run on past the arguments that were passed.
bool QdScriptThrowGenericMessage(const char *message_template, ...);

// Takes the name that was searched for, not a definition, since the lookup found none.
QD_EXPORT bool QdScriptThrowPropertyNotFoundError(QdScriptInstance *instance, QdNameRef property);
QD_EXPORT bool QdScriptThrowPropertyIsReadOnlyError(QdScriptInstance *instance, QdNameRef property);
QD_EXPORT bool QdScriptThrowHandlerNotFoundError(QdScriptInstance *instance, QdNameRef handler);
// From here on most raisers take a definition, which must come from the instance's own module
// because its name is looked up there.
QD_EXPORT bool QdScriptThrowPropertyUsedBeforeAssignedError(QdScriptInstance *instance,
                                                            const QdScriptDefinition *property);
// The caller passes the expected type; it is not derived from the property definition.
QD_EXPORT bool QdScriptThrowInvalidPropertyValueError(QdScriptInstance *instance,
                                                      const QdScriptDefinition *property,
                                                      QdTypeInfoRef expected, QdValueRef value);
QD_EXPORT bool QdScriptThrowWrongNumberOfArgumentsError(QdScriptInstance *instance,
                                                        const QdScriptDefinition *handler,
                                                        uint32_t argument_count);
// The parameter is given by index, and its name and expected type are read from the handler's
// signature.
QD_EXPORT bool QdScriptThrowInvalidArgumentError(QdScriptInstance *instance,
                                                 const QdScriptDefinition *handler,
                                                 uint32_t parameter, QdValueRef value);
QD_EXPORT bool QdScriptThrowInvalidReturnValueError(QdScriptInstance *instance,
                                                    const QdScriptDefinition *handler,
                                                    QdValueRef value);
// This raiser and the next two know just the offending value, so their errors name no module or
// handler.
QD_EXPORT bool QdScriptThrowNotAHandlerValueError(QdValueRef value);
QD_EXPORT bool QdScriptThrowNotAStringValueError(QdValueRef value);
QD_EXPORT bool QdScriptThrowNotABooleanValueError(QdValueRef value);
// For variables that are definitions of the module; variables held in a handler's registers have
// their own pair of raisers below.
QD_EXPORT bool QdScriptThrowGlobalVariableUsedBeforeAssignedError(
    QdScriptInstance *instance, const QdScriptDefinition *variable);
QD_EXPORT bool QdScriptThrowInvalidGlobalVariableValueError(QdScriptInstance *instance,
                                                            const QdScriptDefinition *variable,
                                                            QdValueRef value);
// The register index is resolved against the given handler, so passing another handler would name
// the wrong variable.
QD_EXPORT bool QdScriptThrowLocalVariableUsedBeforeAssignedError(QdScriptInstance *instance,
                                                                 const QdScriptDefinition *handler,
                                                                 uint32_t register_index);
QD_EXPORT bool QdScriptThrowInvalidLocalVariableValueError(QdScriptInstance *instance,
                                                           const QdScriptDefinition *handler,
                                                           uint32_t register_index,
                                                           QdValueRef value);
// The group must really be a group definition, as it is cast without a check. The arguments are
// used for their types alone, and an empty list is accepted.
QD_EXPORT bool QdScriptThrowNoMatchingHandlerError(QdScriptInstance *instance,
                                                   const QdScriptDefinition *group,
                                                   QdProperListRef arguments);
QD_EXPORT bool QdScriptThrowUnableToBindForeignHandlerError(QdScriptInstance *instance,
                                                            const QdScriptDefinition *handler);

// Generic errors whose "reason" is a fixed text.
QD_EXPORT bool QdScriptThrowUnknownLanguageError(void);
QD_EXPORT bool QdScriptThrowUnknownCallingConventionError(void);
QD_EXPORT bool QdScriptThrowNoFunctionInBindingError(void);
QD_EXPORT bool QdScriptThrowUnableToLoadForeignLibraryError(void);
QD_EXPORT bool QdScriptThrowObjcNotSupportedError(void);
QD_EXPORT bool QdScriptThrowJavaNotSupportedError(void);
QD_EXPORT bool QdScriptThrowUnknownThreadAffinityError(void);
// The one raiser of this set whose reason comes from the caller, for texts that depend on the
// binding at hand.
QD_EXPORT bool QdScriptThrowBindingError(QdStringRef reason);
// Made, not raised: the interpreter's stand-in when a run failed with nothing pending.
QD_EXPORT bool QdScriptCreateErrorPropagatedWithoutObjectError(QdErrorRef *r_error);

QD_EXTERN_C_END
