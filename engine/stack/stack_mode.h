// The mode's stack factory, copy and save hooks: every place that makes a new stack (the
// stack-file, script-only and blob readers, substacks, a script file run as a stack) or a copy of
// one (new stacks from a pattern, stacks taken in as substacks) asks them, so that the build
// decides what a stack is, and both stack writers ask whether a stack may be saved. The installer
// build makes plain stacks.
#pragma once

#include "foundation/foundation.h"

class QdStack;

// A new, empty stack; null when there is no memory for it.
QdStack *QdModeCreateStack();
// A copy of the stack with its cards and controls; null when there is no memory for it.
QdStack *QdModeCopyStack(const QdStack &source);
// Whether the stack may be written to a file, asked before anything is written. The
// installer's own main stack, the dispatcher's first stack, may not: its file is the installer
// program. A refusal leaves its reason in the message and answers false.
bool QdModeCanSaveStack(const QdStack *stack, QdStringRef *r_message);
