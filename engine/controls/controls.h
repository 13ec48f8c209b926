// The control classes of cards beyond groups (players so far) and their start-up: what other
// engine libraries may use.
#pragma once

#include "engine/controls/controls_library.h"
#include "engine/controls/player.h"
#include "engine/controls/player_list.h"
