// Storing a foreign call's plain result into its register, for the planned calls and the shims
// called at their sites: the copy into a value the register alone holds is made inline, since it
// is much of a counted loop's pass; the other stores are made out of line in foreign_call.cpp.
#pragma once

#include "vm/machine/foreign_call.h"
#include "vm/machine/frame.h"

// The contents of the result register's value when the call's plain result may be copied
// into them: the register holds the only reference to a value of the very type, so no one else
// can see them change. Null otherwise.
inline void *QdScriptGetPlainResultContents(const QdScriptExecution *execution,
                                            const QdScriptForeignCallPlan *plan,
                                            uint32_t result_register) {
  return QdForeignValueGetContentsIfSoleHolderInline(execution->frame->registers[result_register],
                                                     plan->result_value_type);
}

// Stores the plan's plain result into a register (not kQdScriptNoRegister) whose declared type
// record is given (null for none or a temporary), as the general call would store it.
inline bool QdScriptStorePlainResult(QdScriptExecution *execution,
                                     const QdScriptForeignCallPlan *plan,
                                     const QdScriptType *record, void *result,
                                     uint32_t result_register) {
  void *contents = QdScriptGetPlainResultContents(execution, plan, result_register);
  if (contents == nullptr)
    return QdScriptStorePlainResultAsValue(execution, plan, record, result, result_register);
  QdScriptCopyPlainContents(contents, result, plan->result_descriptor->size);
  return true;
}
