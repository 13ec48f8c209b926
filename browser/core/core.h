// The browser library's core: what other libraries may use.
#pragma once

#include "browser/core/browser_core_library.h"
#include "browser/core/browser_interface.h"
#include "browser/core/browser_library.h"
#include "browser/core/browser_object.h"
#include "browser/core/browser_values.h"
