// The functions that describe the engine, the machine and the running script: version,
// platform and build, the machine's names, the words of the language, the pending messages,
// the stacks, me and the target.
#pragma once

#include "engine/script/script.h"

void QdExecEngineEvalVersion(QdExecContext &ctx, QdNameRef *r_name);
void QdExecEngineEvalPlatform(QdExecContext &ctx, QdNameRef *r_name);
void QdExecEngineEvalBuildnumber(QdExecContext &ctx, int32_t *r_number);
void QdExecEngineEvalMachine(QdExecContext &ctx, QdStringRef *r_string);
void QdExecEngineEvalProcessor(QdExecContext &ctx, QdStringRef *r_string);
void QdExecEngineEvalSystemversion(QdExecContext &ctx, QdStringRef *r_string);
void QdExecEngineEvalSyserror(QdExecContext &ctx, int32_t *r_number);
void QdExecEngineEvalInterrupt(QdExecContext &ctx, bool *r_interrupted);
void QdExecEngineEvalHeapspace(QdExecContext &ctx, int32_t *r_bytes);
void QdExecEngineEvalCommandname(QdExecContext &ctx, QdStringRef *r_string);
void QdExecEngineEvalCommandnames(QdExecContext &ctx, QdStringRef *r_string);
void QdExecEngineEvalFunctionnames(QdExecContext &ctx, QdStringRef *r_string);
void QdExecEngineEvalPropertynames(QdExecContext &ctx, QdStringRef *r_string);
void QdExecEngineEvalConstantnames(QdExecContext &ctx, QdStringRef *r_string);
void QdExecEngineEvalPendingmessages(QdExecContext &ctx, QdStringRef *r_string);
void QdExecEngineEvalMe(QdExecContext &ctx, QdStringRef *r_string);
// `contents`: the bare word target, which gives a field's text.
void QdExecEngineEvalTarget(QdExecContext &ctx, bool contents, QdStringRef *r_string);
void QdExecInterfaceEvalWaitdepth(QdExecContext &ctx, int32_t *r_depth);
void QdExecInterfaceEvalMainstacks(QdExecContext &ctx, QdStringRef *r_string);
void QdExecInterfaceEvalOpenstacks(QdExecContext &ctx, QdStringRef *r_string);
void QdExecInterfaceEvalStacks(QdExecContext &ctx, QdStringRef *r_string);
