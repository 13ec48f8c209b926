// Fields, text and fonts: what other libraries may use.
#pragma once

#include "engine/text/block.h"
#include "engine/text/card_data.h"
#include "engine/text/field.h"
#include "engine/text/field_key_maps.h"
#include "engine/text/font_files.h"
#include "engine/text/font_text_drawing.h"
#include "engine/text/line.h"
#include "engine/text/paragraph.h"
#include "engine/text/platform_font_table.h"
#include "engine/text/text_breaks.h"
#include "engine/text/text_export.h"
#include "engine/text/text_library.h"
#include "engine/text/text_strings.h"
#include "engine/text/text_style.h"
