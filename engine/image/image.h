// Images: what other libraries may use.
#pragma once

#include "engine/image/bitmap.h"
#include "engine/image/bitmap_transform.h"
#include "engine/image/codecs/codecs.h"
#include "engine/image/image_control.h"
#include "engine/image/image_density.h"
#include "engine/image/image_export.h"
#include "engine/image/image_frame.h"
#include "engine/image/image_library.h"
#include "engine/image/image_limits.h"
#include "engine/image/image_loader.h"
#include "engine/image/image_rep.h"
#include "engine/image/image_settings.h"
#include "engine/image/palette.h"
#include "engine/image/run_length.h"
