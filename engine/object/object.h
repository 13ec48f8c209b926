// The object model core: what other engine libraries may use.
#pragma once

#include "engine/object/digest.h"
#include "engine/object/javascript_value.h"
#include "engine/object/number_text.h"
#include "engine/object/rectangle.h"
