// The platform player on GStreamer: a playbin pipeline whose video goes to a gtksink widget
// (the native view, placed by the control's native layer) or, for a player the engine draws,
// to an appsink whose last frame lockBitmap hands out. Bus messages and a 100 ms timer run on
// the engine thread's GLib main context, where they report time changes, markers, new frames
// and the end of playback.
#pragma once

#include "platform/linux-system/platform_player.h"

// Times are in nanoseconds.
constexpr int64_t kQdGstPlayerTimeScale = 1000000000;

struct QdGstPlayerOptions {
  // The GStreamer element the sound goes to; null for the system's default output.
  const char *audio_sink = nullptr;
};

// A new player (one reference); false when GStreamer or its playbin is missing.
bool QdGstPlayerCreate(const QdGstPlayerOptions &options, QdPlatformPlayer **r_player);
