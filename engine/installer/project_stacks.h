// The stack half of the project load: reads the capsule's main and auxiliary stacks, makes the
// main stack the default stack, runs the start-up script in it, and opens it without a window
// once start-up has told it "startUp". The dispatcher keeps the stacks. The program's project
// load uses them.
#pragma once

#include "engine/installer/project_capsule.h"

// The services that read, run and open the capsule's stacks.
extern const QdProjectServices kQdProjectStackServices;

// The main stack read from the capsule (the dispatcher's first stack), or null before one was
// read.
class QdStack;
QdStack *QdProjectGetMainStack();
