// What a module offers, asked by name among its exported definitions (caselessly, first match in
// export order): its dependencies, constants, properties, events and handlers with their types,
// and its interface written as text.
#pragma once

#include "vm/machine/module.h"

QD_EXTERN_C_BEGIN

// Lists are new proper lists of names. The queries marked usable give false with nothing pending
// for a module that is not usable; their results are borrowed, and a missing accessor's type is
// null.
QD_EXPORT bool QdScriptListDependencyNamesOfModule(QdScriptModule *module,
                                                   QdProperListRef *r_names);
QD_EXPORT bool QdScriptListConstantNamesOfModule(QdScriptModule *module, QdProperListRef *r_names);
QD_EXPORT bool QdScriptQueryConstantOfModule(QdScriptModule *module, QdNameRef name,
                                             QdValueRef *r_value);  // usable
QD_EXPORT bool QdScriptListPropertyNamesOfModule(QdScriptModule *module, QdProperListRef *r_names);
QD_EXPORT bool QdScriptQueryPropertyOfModule(QdScriptModule *module, QdNameRef name,
                                             QdTypeInfoRef *r_getter_type,
                                             QdTypeInfoRef *r_setter_type);  // usable
QD_EXPORT bool QdScriptListEventNamesOfModule(QdScriptModule *module, QdProperListRef *r_names);
QD_EXPORT bool QdScriptQueryEventOfModule(QdScriptModule *module, QdNameRef name,
                                          QdTypeInfoRef *r_type);  // usable
QD_EXPORT bool QdScriptListHandlerNamesOfModule(QdScriptModule *module, QdProperListRef *r_names);
QD_EXPORT bool QdScriptQueryHandlerSignatureOfModule(QdScriptModule *module, QdNameRef name,
                                                     QdTypeInfoRef *r_type);  // usable
QD_EXPORT bool QdScriptListHandlerParameterNamesOfModule(QdScriptModule *module, QdNameRef name,
                                                         QdProperListRef *r_names);  // usable

// The description of a type record as interface text writes it (a new string; empty for foreign
// and record types).
QD_EXPORT bool QdScriptDescribeType(const QdScriptModule *module, uint32_t type,
                                    QdStringRef *r_description);
// Writes the module's interface as UTF-8 lines: "import module <name>", its uses, one
// declaration per exported type, constant, variable and handler, and "end module".
QD_EXPORT bool QdScriptModuleWriteInterface(QdScriptModule *module, QdStreamRef stream);

QD_EXTERN_C_END
