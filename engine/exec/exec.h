// The script execution library's text engine: what other libraries may use of engine/exec.
#pragma once

#include "engine/exec/binary_format.h"
#include "engine/exec/date_time.h"
#include "engine/exec/format.h"
#include "engine/exec/regex.h"
#include "engine/exec/regex_functions.h"
#include "engine/exec/sort.h"
#include "engine/exec/stack_data.h"
#include "engine/exec/string_matcher.h"
#include "engine/exec/strings.h"
#include "engine/exec/strings_encoding.h"
#include "engine/exec/text_filters.h"
#include "engine/exec/text_routines.h"
#include "engine/exec/value_text.h"
#include "engine/exec/wildcard_native.h"
