// The extension language's canvas library: what other libraries may use.
#pragma once

#include "vm/canvas/canvas_color.h"
#include "vm/canvas/canvas_gradient.h"
#include "vm/canvas/canvas_image.h"
#include "vm/canvas/canvas_image_services.h"
#include "vm/canvas/canvas_library.h"
#include "vm/canvas/canvas_names.h"
#include "vm/canvas/canvas_paint.h"
#include "vm/canvas/canvas_rectangle.h"
#include "vm/canvas/canvas_transform.h"
#include "vm/canvas/canvas_values.h"
