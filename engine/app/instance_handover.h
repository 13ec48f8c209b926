// Single-instance hand-over at start-up: when the default stack handles "relaunch", a copy
// already running the same executable with the same stack is given this copy's command line
// and this copy ends; otherwise this copy listens for later starts and turns each command
// line it receives into "relaunch" to its default stack.
#pragma once

// True when a running copy accepted the command line: the caller then quits with exit code 0.
bool QdEngineHandOverToRunningCopy();
// Stops listening (shutdown).
void QdEngineStopListeningForCopies();
