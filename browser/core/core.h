// The browser library's core: what other libraries may use.
#pragma once

#include "browser/core/browser_core_library.h"
