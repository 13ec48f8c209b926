// Images: what other libraries may use.
#pragma once

#include "engine/image/image_library.h"
