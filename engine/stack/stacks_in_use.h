// The stacks "start using" made libraries: after the stacks on a message's path, the
// dispatcher offers the message to them, the newest first.
#pragma once

#include "engine/script/script.h"
#include "engine/stack/stack_object.h"

// Puts the stack at the end of gStacksInUse (taking it from its old place) and sends it
// "libraryStack"; a failing handler fails the context.
void QdExecEngineStartUsingStack(QdExecContext &ctx, QdStack *stack);
// The same for the stack the name finds from the running object's stack; error 568 when none
// is found, 845 when its script does not compile.
void QdExecEngineStartUsingStackByName(QdExecContext &ctx, QdStringRef name);
// Takes the stack out of gStacksInUse when it is there and sends it "releaseStack".
void QdExecEngineStopUsingStack(QdExecContext &ctx, QdStack *stack);
void QdExecEngineStopUsingStackByName(QdExecContext &ctx, QdStringRef name);
// The short names of the stacks in use, the last started first, one a line.
void QdExecEngineGetStacksinuse(QdExecContext &ctx, QdStringRef &r_names);
// Serves the stacksinuse global property.
void QdStacksInUseInstallProperty();
