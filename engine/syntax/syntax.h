// The script command and function classes: what other engine libraries may use.
#pragma once

#include "engine/syntax/answer_ask.h"
#include "engine/syntax/array_commands.h"
#include "engine/syntax/array_functions.h"
#include "engine/syntax/clock_functions.h"
#include "engine/syntax/compact_statement.h"
#include "engine/syntax/conversion_functions.h"
#include "engine/syntax/convert_statement.h"
#include "engine/syntax/delete_statement.h"
#include "engine/syntax/engine_functions.h"
#include "engine/syntax/filter_statement.h"
#include "engine/syntax/insert_statement.h"
#include "engine/syntax/internal_command.h"
#include "engine/syntax/library_statement.h"
#include "engine/syntax/math_functions.h"
#include "engine/syntax/navigation_statements.h"
#include "engine/syntax/network_functions.h"
#include "engine/syntax/network_statements.h"
#include "engine/syntax/operators.h"
#include "engine/syntax/send_statement.h"
#include "engine/syntax/set_statement.h"
#include "engine/syntax/sort_statement.h"
#include "engine/syntax/stream_statements.h"
#include "engine/syntax/text_functions.h"
#include "engine/syntax/value_function.h"
#include "engine/syntax/variable_name_functions.h"

// Registers every syntax class of this library with the factories.
void QdSyntaxInitialize();
