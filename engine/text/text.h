// Fields, text and fonts: what other libraries may use.
#pragma once

#include "engine/text/text_library.h"
