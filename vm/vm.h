// The extension-language machine: what other libraries may use.
#pragma once

#include "vm/builtin_module.h"
#include "vm/bytecode.h"
#include "vm/definition_info.h"
#include "vm/foreign_binding.h"
#include "vm/foreign_call.h"
#include "vm/instance.h"
#include "vm/interpreter.h"
#include "vm/machine.h"
#include "vm/module.h"
#include "vm/module_queries.h"
#include "vm/module_usable.h"
#include "vm/runtime_errors.h"
#include "vm/script_object.h"
#include "vm/shim_site.h"
