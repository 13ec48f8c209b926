// The secure-mode denials, empty until start-up or a script adds some.
#include "engine/script/secure_mode.h"

uint32_t gSecurityDenied = 0;
