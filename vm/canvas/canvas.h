// The extension language's canvas library: what other libraries may use.
#pragma once

#include "vm/canvas/canvas_color.h"
#include "vm/canvas/canvas_drawing.h"
#include "vm/canvas/canvas_effect.h"
#include "vm/canvas/canvas_font.h"
#include "vm/canvas/canvas_font_services.h"
#include "vm/canvas/canvas_gradient.h"
#include "vm/canvas/canvas_image.h"
#include "vm/canvas/canvas_image_services.h"
#include "vm/canvas/canvas_library.h"
#include "vm/canvas/canvas_names.h"
#include "vm/canvas/canvas_object.h"
#include "vm/canvas/canvas_paint.h"
#include "vm/canvas/canvas_path.h"
#include "vm/canvas/canvas_rectangle.h"
#include "vm/canvas/canvas_transform.h"
#include "vm/canvas/canvas_values.h"
