// The engine utilities other libraries may use.
#pragma once

#include "engine/util/digest.h"
#include "engine/util/javascript_value.h"
