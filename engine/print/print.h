// Printing: what other libraries may use of engine/print.
#pragma once

#include "engine/print/cups_printer.h"
#include "engine/print/custom_printer.h"
#include "engine/print/printer.h"
