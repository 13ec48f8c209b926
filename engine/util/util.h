// The engine utilities other libraries may use.
#pragma once

#include "engine/util/digest.h"
