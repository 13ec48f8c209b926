// The engine's side of the extension-language machine: what other libraries may use.
#pragma once

#include "engine/extensions/engine_library.h"
#include "engine/extensions/extension_loading.h"
#include "engine/extensions/script_object.h"
#include "engine/extensions/value_conversion.h"
