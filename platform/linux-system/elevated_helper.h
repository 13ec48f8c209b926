// The elevated helper's command line: "-elevated-slave" and eight hexadecimal digits, which a
// copy of the program would run as a privileged helper of another. This platform has no such
// helper: the program recognises the switch and refuses it, and "open elevated process"
// answers "not supported".
#pragma once

// Whether the argument is exactly the helper's switch (23 characters).
bool QdOsIsElevatedHelperSwitch(const char *argument);
