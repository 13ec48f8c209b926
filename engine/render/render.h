// The rendering library: what the engine's objects and the window platform may use of it.
#pragma once

#include "engine/render/bitmap_effects_drawing.h"
#include "engine/render/draw_context.h"
#include "engine/render/gradient_fill.h"
#include "engine/render/graphics_context.h"
#include "engine/render/image_descriptor.h"
#include "engine/render/ink.h"
#include "engine/render/pattern.h"
#include "engine/render/pattern_list.h"
#include "engine/render/pixel_combiners.h"
#include "engine/render/render_library.h"
#include "engine/render/shape_paths.h"
#include "engine/render/text_drawing.h"
#include "engine/render/theme_drawing.h"
#include "engine/render/tile_cache.h"
#include "engine/render/visual_effect_frames.h"
