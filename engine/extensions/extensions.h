// The engine's side of the extension-language machine: what other libraries may use.
#pragma once

#include "engine/extensions/canvas_fonts.h"
#include "engine/extensions/canvas_paths.h"
#include "engine/extensions/engine_library.h"
#include "engine/extensions/extension_loading.h"
#include "engine/extensions/widget_services.h"
