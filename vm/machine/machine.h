// The extension-language machine: what other libraries may use.
#pragma once

#include "vm/machine/builtin_module.h"
#include "vm/machine/bytecode.h"
#include "vm/machine/definition_info.h"
#include "vm/machine/foreign_binding.h"
#include "vm/machine/foreign_call.h"
#include "vm/machine/instance.h"
#include "vm/machine/interpreter.h"
#include "vm/machine/machine_life.h"
#include "vm/machine/module.h"
#include "vm/machine/module_queries.h"
#include "vm/machine/module_usable.h"
#include "vm/machine/runtime_errors.h"
#include "vm/machine/script_object.h"
#include "vm/machine/shim_site.h"
