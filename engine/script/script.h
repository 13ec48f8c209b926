// The script language core: what other engine libraries may use.
#pragma once

#include "engine/script/container.h"
#include "engine/script/exec_context.h"
#include "engine/script/exec_result.h"
#include "engine/script/exec_value.h"
#include "engine/script/expression_parser.h"
#include "engine/script/handler.h"
#include "engine/script/keyword_table.h"
#include "engine/script/script_char_class.h"
#include "engine/script/script_error_list.h"
#include "engine/script/script_point.h"
#include "engine/script/script_state.h"
#include "engine/script/secure_mode.h"
#include "engine/script/syntax_factory.h"
#include "engine/script/syntax_node.h"
#include "engine/script/var_ref.h"
#include "engine/script/variable.h"
