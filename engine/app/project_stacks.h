// The stack half of the project load: reads the capsule's main and auxiliary stacks, makes the
// main stack the default stack, runs the start-up script in it, and opens it without a window
// once start-up has told it "startUp". Installed as the project services at program start.
#pragma once

#include "engine/app/project_capsule.h"

// The services that read, run and open the capsule's stacks.
extern const QdProjectServices kQdProjectStackServices;

// The main stack read from the capsule, or null before one was read.
class QdStack;
QdStack *QdProjectGetMainStack();
// Frees every stack the capsule load read (engine shutdown; messages are locked by then).
void QdProjectReleaseStacks();
