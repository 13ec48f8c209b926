// The graphics library: what the engine may use of it. Geometry and affine transforms, rasters
// and images, paints, paths, pixel regions, the drawing context, compiled drawings, and text.
#pragma once

#include "graphics/affine_transform.h"
#include "graphics/context.h"
#include "graphics/context_image.h"
#include "graphics/context_layer.h"
#include "graphics/drawing.h"
#include "graphics/float_geometry.h"
#include "graphics/geometry.h"
#include "graphics/glyph_runs.h"
#include "graphics/image.h"
#include "graphics/library.h"
#include "graphics/paint.h"
#include "graphics/path.h"
#include "graphics/platform_text.h"
#include "graphics/raster.h"
#include "graphics/rectangle.h"
#include "graphics/region.h"
