// What the machine asks of a module's definitions: look-ups among the exported definitions by
// name, and the names and types of definitions, parameters and registers.
#pragma once

#include "vm/machine/module.h"

QD_EXTERN_C_BEGIN

// The first exported definition of the name (caselessly), of the kind the name says; the
// definition is borrowed.
QD_EXPORT bool QdScriptLookupDefinition(QdScriptModule *module, QdNameRef name,
                                        QdScriptDefinition **r_definition);
QD_EXPORT bool QdScriptLookupHandlerDefinition(QdScriptModule *module, QdNameRef name,
                                               QdScriptDefinition **r_definition);
QD_EXPORT bool QdScriptLookupPropertyDefinition(QdScriptModule *module, QdNameRef name,
                                                QdScriptDefinition **r_definition);
QD_EXPORT bool QdScriptLookupConstantDefinition(QdScriptModule *module, QdNameRef name,
                                                QdScriptDefinition **r_definition);
QD_EXPORT bool QdScriptLookupEventDefinition(QdScriptModule *module, QdNameRef name,
                                             QdScriptDefinition **r_definition);

// The position of a definition in the module's definitions.
QD_EXPORT bool QdScriptGetIndexOfDefinition(const QdScriptModule *module,
                                            const QdScriptDefinition *definition,
                                            uint32_t *r_index);
// The type record index of a definition that has one (type, variable, handler, foreign handler
// and event definitions).
QD_EXPORT bool QdScriptGetTypeIndexOfDefinition(const QdScriptDefinition *definition,
                                                uint32_t *r_type);
// The handler type record of a handler or foreign handler definition.
QD_EXPORT const QdScriptHandlerType *QdScriptGetHandlerTypeOfDefinition(
    const QdScriptModule *module, const QdScriptDefinition *definition);

// Names, borrowed; the empty name where the module carries none.
QD_EXPORT QdNameRef QdScriptGetNameOfDefinition(const QdScriptModule *module,
                                                const QdScriptDefinition *definition);
QD_EXPORT QdNameRef QdScriptGetNameOfParameter(const QdScriptModule *module,
                                               const QdScriptDefinition *handler, uint32_t index);
QD_EXPORT QdNameRef QdScriptGetNameOfRegister(const QdScriptModule *module,
                                              const QdScriptDefinition *handler,
                                              uint32_t register_index);

// Types, borrowed; the null type where there is none.
QD_EXPORT QdTypeInfoRef QdScriptGetTypeOfDefinition(const QdScriptModule *module,
                                                    const QdScriptDefinition *definition);
QD_EXPORT QdTypeInfoRef QdScriptGetTypeOfParameter(const QdScriptModule *module,
                                                   const QdScriptDefinition *handler,
                                                   uint32_t index);
QD_EXPORT QdTypeInfoRef QdScriptGetTypeOfRegister(const QdScriptModule *module,
                                                  const QdScriptDefinition *handler,
                                                  uint32_t register_index);
QD_EXPORT QdTypeInfoRef QdScriptGetReturnTypeOfHandler(const QdScriptModule *module,
                                                       const QdScriptDefinition *handler);

QD_EXTERN_C_END
