// Builtin shims called straight from an invoke's registers: each call site of a foreign handler
// bound to a builtin shim notes once how its arguments reach the shim, and later calls hand the
// shim the contents and references the registers hold, without an invocation record.
#pragma once

#include "vm/machine/interpreter.h"

QD_EXTERN_C_BEGIN

typedef struct QdScriptShimSite QdScriptShimSite;

// Performs the running invoke instruction through its call site when the callee is a bound
// builtin shim whose parameters and result are plain contents or value references and the
// registers hold values the call takes as they are. Returns false, having done nothing, when
// the invoke must take the general path instead; true when the call was made (failed or not).
QD_EXPORT bool QdScriptExecutionInvokeShimSite(QdScriptExecution *execution);

// Frees what a call site noted (null for nothing).
QD_EXPORT void QdScriptDestroyShimSite(QdScriptShimSite *site);

QD_EXTERN_C_END
