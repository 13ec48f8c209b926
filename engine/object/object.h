// The object model core: what other engine libraries may use.
#pragma once

#include "engine/object/digest.h"
#include "engine/object/javascript_value.h"
#include "engine/object/number_text.h"
#include "engine/object/rectangle.h"
#include "engine/object/byte_buffer.h"
#include "engine/object/c_string.h"
#include "engine/object/linked_list.h"
#include "engine/object/stack_file_io.h"
#include "engine/object/unicode_convert.h"
#include "engine/object/value_utilities.h"
