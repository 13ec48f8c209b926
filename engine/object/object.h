// The object model core: what other engine libraries may use.
#pragma once

#include "engine/object/chunk_type.h"
#include "engine/object/deleted_object_pool.h"
#include "engine/object/digest.h"
#include "engine/object/exec_status.h"
#include "engine/object/geometry.h"
#include "engine/object/javascript_value.h"
#include "engine/object/list_node.h"
#include "engine/object/native_layer.h"
#include "engine/object/object_base.h"
#include "engine/object/object_handle.h"
#include "engine/object/object_services.h"
#include "engine/object/predefined_names.h"
