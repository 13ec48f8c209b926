// Fibers: cooperatively switched stacks over ucontext. The engine runs on a fiber whose stack
// size scripts may change; the thread's own stack is the main fiber that creates, switches to
// and deletes the engine's fibers. Stacks are mapped with an inaccessible guard page below
// them, so running off the end faults instead of corrupting the heap.
#pragma once

#include <stddef.h>

struct QdFiber;

typedef void (*QdFiberEntry)(void *argument);

// Turns the calling thread into a fiber; the result stays valid until QdFiberDelete.
QdFiber *QdFiberConvertThread();
// A new fiber with a stack of at least `reserve` bytes that runs `entry` when first switched
// to. The entry must never return: it switches to another fiber when it is done. Null when
// the stack cannot be had.
QdFiber *QdFiberCreate(size_t reserve, QdFiberEntry entry, void *argument);
// Switches from the running fiber to `to`; returns when something switches back.
void QdFiberSwitch(QdFiber *to);
// Switches to `to` for the last time: the running fiber never resumes and may be deleted.
[[noreturn]] void QdFiberExitTo(QdFiber *to);
// Frees a fiber that is not running (for the thread's own fiber: forgets it).
void QdFiberDelete(QdFiber *fiber);
