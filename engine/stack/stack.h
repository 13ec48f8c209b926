// Stacks, cards, groups and stack files: what other engine libraries may use.
#pragma once

#include "engine/stack/logical_font_table.h"
#include "engine/stack/object_blob.h"
#include "engine/stack/object_stream.h"
#include "engine/stack/stack_file_header.h"
#include "engine/stack/stack_file_io.h"
