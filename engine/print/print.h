// Printing: what other libraries may use of engine/print.
#pragma once

#include "engine/print/meta_context.h"
#include "engine/print/printer.h"
