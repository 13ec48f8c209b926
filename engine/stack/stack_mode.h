// The mode's stack factory and copy hooks: every place that makes a new stack (the stack-file,
// script-only and blob readers, substacks, a script file run as a stack) or a copy of one
// (new stacks from a pattern, stacks taken in as substacks) asks them, so that the build decides
// what a stack is. The installer build makes plain stacks.
#pragma once

class QdStack;

// A new, empty stack; null when there is no memory for it.
QdStack *QdModeCreateStack();
// A copy of the stack with its cards and controls; null when there is no memory for it.
QdStack *QdModeCopyStack(const QdStack &source);
