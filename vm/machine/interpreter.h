// The bytecode interpreter: a run of one handler of one instance, with the frames that calls
// between bytecode handlers push onto the same run, the typed stores into registers and module
// variables, and the conversions they apply.
#pragma once

#include "vm/machine/bytecode.h"
#include "vm/machine/instance.h"

QD_EXTERN_C_BEGIN

// One handler activation. Registers are owned; an empty one is not assigned.
typedef struct QdScriptFrame {
  struct QdScriptFrame *caller;
  QdScriptInstance *instance;  // not counted: the instance outlives the run
  const QdScriptHandlerDefinition *handler;
  const QdScriptHandlerType *type;
  const uint32_t *return_record;  // in the caller's module's table of decoded instructions
  uint32_t result_register;
  QdValueRef *registers;
  uint32_t register_count;
  uint32_t *argument_map;  // the caller's argument registers, when a parameter is not "in"
} QdScriptFrame;

// The state of one run, kept on the native stack.
typedef struct QdScriptExecution {
  bool error;
  QdScriptFrame *frame;
  // The record of the instruction after the one being executed, in the innermost frame's
  // module's table of decoded instructions.
  const uint32_t *next;
  uint32_t argument_count;
  const uint32_t *arguments;  // in the module's table of decoded instructions
  // The first frame's caller.
  QdValueRef *caller_arguments;
  uint32_t caller_argument_count;
  QdValueRef *caller_result;
  // Frames pushed above the first one; a call past the limit fails instead of growing the
  // run's frames until memory runs out.
  uint32_t depth;
} QdScriptExecution;

// The most frames one run holds above its first.
#define kQdScriptMaxFrameDepth 100000

// Runs the handler definition to completion. Entries for out parameters may be null; after
// success each out and inout entry holds the value the handler left. The result, when asked
// for, is a new reference.
QD_EXPORT bool QdScriptInstanceRunHandler(QdScriptInstance *instance,
                                          const QdScriptHandlerDefinition *handler,
                                          QdValueRef *arguments, uint32_t argument_count,
                                          QdValueRef *r_result);

QD_EXPORT void QdScriptExecuteInstruction(QdScriptOpcode operation, QdScriptExecution *execution);

// A new reference to the value converted to the type (the value itself with no type); false
// with nothing pending when it does not convert, with an error pending when a step failed.
QD_EXPORT bool QdScriptConvertValueToType(QdScriptExecution *execution, QdValueRef value,
                                          QdTypeInfoRef type, QdValueRef *r_value);
// A new reference: a foreign value's imported plain value, or the value itself.
QD_EXPORT bool QdScriptBridgeValue(QdScriptExecution *execution, QdValueRef value,
                                   QdValueRef *r_value);

// The typed stores; each sets the error flag on failure.
QD_EXPORT void QdScriptExecutionStoreRegister(QdScriptExecution *execution, uint32_t index,
                                              QdValueRef value);
QD_EXPORT void QdScriptExecutionStoreVariable(QdScriptExecution *execution,
                                              QdScriptInstance *instance,
                                              const QdScriptDefinition *variable, QdValueRef value);
// The register's value, borrowed; an unassigned register raises the used-before-assigned error
// and gives null.
QD_EXPORT QdValueRef QdScriptExecutionFetchRegister(QdScriptExecution *execution, uint32_t index);
// The declared type of a register of the running frame, or null for a temporary.
QD_EXPORT QdTypeInfoRef QdScriptFrameGetRegisterType(const QdScriptFrame *frame, uint32_t index);
// Sets the error flag; returns false so raisers can be returned through it.
QD_EXPORT bool QdScriptExecutionFail(QdScriptExecution *execution);

// Invoking a definition from bytecode: a bytecode handler pushes a frame, a foreign one is
// called. The instance is the one the definition belongs to.
QD_EXPORT void QdScriptExecutionInvoke(QdScriptExecution *execution, QdScriptInstance *instance,
                                       QdScriptDefinition *definition, uint32_t result_register,
                                       const uint32_t *argument_registers, uint32_t argument_count);

QD_EXTERN_C_END
