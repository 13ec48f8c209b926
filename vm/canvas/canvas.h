// The extension language's canvas library: what other libraries may use.
#pragma once

#include "vm/canvas/canvas_library.h"
