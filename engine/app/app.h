// The engine's life: program entry and fibers, start-up and shutdown, the display services
// with the wait loop, pending messages, the event queue, cross-thread notification, the
// engine globals and colours. What other engine libraries may use.
#pragma once

#include "engine/app/engine.h"
#include "engine/app/event_queue.h"
#include "engine/app/fiber.h"
#include "engine/app/globals.h"
#include "engine/app/input.h"
#include "engine/app/instance_handover.h"
#include "engine/app/interface_state.h"
#include "engine/app/media_playback.h"
#include "engine/app/message.h"
#include "engine/app/mode.h"
#include "engine/app/mode_answers.h"
#include "engine/app/notify.h"
#include "engine/app/os_poll.h"
#include "engine/app/screen.h"
#include "engine/app/script_system_host.h"
#include "engine/app/script_globals.h"
#include "engine/app/ui_screen.h"
#include "engine/app/ui_theme.h"
