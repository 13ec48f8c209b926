// Running a pending message that no handler took as the command of the same name. The text
// run is made from the command's own keyword and references to the message's parameters,
// never from the parameter values, so a value holding a line break or script stays a value.
#pragma once

#include <stdint.h>

#include "foundation/foundation.h"

// "token" or "token param(1), param(2), ..." for a message named like a command of the
// language; false (nothing to run) for any other name.
bool QdPendingCommandText(QdNameRef message, uint32_t count, QdStringRef *r_text);
