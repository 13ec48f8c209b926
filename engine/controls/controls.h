// The objects of cards and stacks beyond groups (buttons, graphics, players, scroll bars, EPS
// controls, colour palettes, audio clips, video clips and widgets) and their start-up: what
// other engine libraries may use.
#pragma once

#include "engine/controls/audio_clip.h"
#include "engine/controls/button.h"
#include "engine/controls/clip_files.h"
#include "engine/controls/color_palette.h"
#include "engine/controls/controls_library.h"
#include "engine/controls/menu_string.h"
#include "engine/controls/eps.h"
#include "engine/controls/graphic.h"
#include "engine/controls/magnify.h"
#include "engine/controls/player.h"
#include "engine/controls/scrollbar.h"
#include "engine/controls/video_clip.h"
#include "engine/controls/widget.h"
#include "engine/controls/widget_events.h"
#include "engine/controls/widget_host.h"
