// Stacks, cards, groups and stack files: what other engine libraries may use.
#pragma once

#include "engine/stack/card.h"
#include "engine/stack/dispatch.h"
#include "engine/stack/card_history.h"
#include "engine/stack/group.h"
#include "engine/stack/logical_font_table.h"
#include "engine/stack/object_blob.h"
#include "engine/stack/object_record.h"
#include "engine/stack/parent_script.h"
#include "engine/stack/record_class.h"
#include "engine/stack/script_only_stack.h"
#include "engine/stack/selection.h"
#include "engine/stack/stack_file.h"
#include "engine/stack/stack_file_header.h"
#include "engine/stack/stream/stream.h"
#include "engine/stack/stack_object.h"
