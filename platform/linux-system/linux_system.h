// The Linux system services: what other libraries may use of platform/linux-system.
#pragma once

#include "platform/linux-system/cups_library.h"
#include "platform/linux-system/elevated_helper.h"
#include "platform/linux-system/file_handle.h"
#include "platform/linux-system/gstreamer_recorder.h"
#include "platform/linux-system/platform_module.h"
#include "platform/linux-system/pcm_out.h"
#include "platform/linux-system/platform_player.h"
#include "platform/linux-system/process_table.h"
#include "platform/linux-system/script_host.h"
#include "platform/linux-system/settings_blob.h"
#include "platform/linux-system/single_instance.h"
#include "platform/linux-system/system_error.h"
#include "platform/linux-system/system_host.h"
#include "platform/linux-system/system_layer.h"
#include "platform/linux-system/system_paths.h"
