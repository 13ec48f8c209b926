// The engine's side of the extension-language machine: what other libraries may use.
#pragma once

#include "vm/engine/engine_library.h"
#include "vm/engine/extensions.h"
#include "vm/engine/script_object.h"
#include "vm/engine/value_conversion.h"
