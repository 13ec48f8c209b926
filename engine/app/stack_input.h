// The event loop's side of the stacks' input: the services that give the stacks the loop's
// pointer state, and the idle tick of stacks and cards.
#pragma once

#include "engine/object/object.h"

// Installs the event services (engine start-up) and puts the headless ones back (shutdown).
void QdEngineInstallStackInput();
void QdEngineRemoveStackInput();
// The "idle" tick of a stack or a card, scheduled again while it is to go on; false for any
// other object, which the caller serves itself.
bool QdEngineDeliverStackIdle(QdObject *object, QdExecStatus *r_status);
