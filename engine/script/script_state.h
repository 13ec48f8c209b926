// Start-up and shutdown of the script language's process-wide state: the parse and execution
// error lists, the result, the globals, and the script services the object model calls.
#pragma once

// Makes the state; true when it exists afterwards. Calling it again does nothing.
bool QdScriptStateInitialize();
// Frees the state; the foundation must still be running.
void QdScriptStateFinalize();
