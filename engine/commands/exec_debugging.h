// The debugging global properties as scripts read and write them: the trace settings, the
// trace stack, the breakpoint and watch tables, the selected suspended context and the list
// of running contexts, over the state the script core keeps.
#pragma once

#include <stdint.h>

#include "engine/script/script.h"

enum : uint16_t {
  kQdExecErrorNoTraceStack = 454,
};

// "logmessage": the message the log command sends; empty turns log off.
extern QdNameRef gLogMessage;

// Installs the debugging rows of the global property table.
void QdExecDebuggingInitialize();
