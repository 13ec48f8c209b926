// The call instructions the interpreter's dispatch hands on: invoke, invoke a handler value and
// return, and following an external definition to the definition and shared instance it names.
#pragma once

#include "vm/machine/interpreter.h"

// The definition an operand names in the running frame's module, an external one replaced by
// the definition it resolved to and the shared instance of that definition's module.
bool QdScriptExecutionResolveDefinition(QdScriptExecution *execution, uint32_t index,
                                        QdScriptInstance **r_instance,
                                        QdScriptDefinition **r_definition);

void QdScriptExecutionInvokeDefinition(QdScriptExecution *execution);
// The invoke's general path, for a call its builtin shim's site did not make.
void QdScriptExecutionInvokeWithoutSite(QdScriptExecution *execution);
void QdScriptExecutionInvokeHandlerValue(QdScriptExecution *execution);
void QdScriptExecutionReturn(QdScriptExecution *execution);
// Invokes a bytecode handler definition: its frame is pushed at once when every argument it
// reads is of a type its parameter takes as it is, and by the general invocation otherwise.
void QdScriptExecutionCallHandler(QdScriptExecution *execution, QdScriptInstance *instance,
                                  QdScriptDefinition *definition, uint32_t result_register,
                                  const uint32_t *argument_registers, uint32_t argument_count);
