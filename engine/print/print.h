// Printing: what other libraries may use of engine/print.
#pragma once

#include "engine/print/custom_meta_context.h"
#include "engine/print/cups_printer.h"
#include "engine/print/custom_printer.h"
#include "engine/print/meta_context.h"
#include "engine/print/print_dashes.h"
#include "engine/print/print_library.h"
#include "engine/print/print_text_layout.h"
#include "engine/print/printer.h"
