// The stack-file stream primitives and the object record streams: what other engine libraries
// may use of them.
#pragma once

#include "engine/stream/byte_walker.h"
#include "engine/stream/object_stream.h"
#include "engine/stream/stack_file_io.h"
#include "engine/stream/stack_file_version.h"
