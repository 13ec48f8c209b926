// The script command and function classes: what other engine libraries may use.
#pragma once

#include "engine/syntax/clock_functions.h"
#include "engine/syntax/internal_command.h"
#include "engine/syntax/math_functions.h"

// Registers every syntax class of this library with the factories.
void QdSyntaxInitialize();
