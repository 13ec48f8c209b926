// The graphics library: what the engine may use of it. So far the affine transform record and
// pixel regions, which the object model's geometry layer wraps.
#pragma once

#include "graphics/region.h"
