// Telling stack-file data from a stack name: what "go stack" and chunks with stack parts ask
// of a string before they look a stack up by name or read one from the string itself.
#pragma once

#include "foundation/foundation.h"

// True for the text header of old stack files at the start, the binary file signature, or a
// script-only stack (the word script and a quoted name alone on the first line, with or
// without a UTF-8 byte-order mark before it).
bool QdExecInterfaceIsStackData(QdStringRef string);
