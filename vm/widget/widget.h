// The extension language's widget library: what other libraries may use.
#pragma once

#include "vm/widget/widget_library.h"
#include "vm/widget/widget_host.h"
