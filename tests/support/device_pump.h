// Runs a display device's wait for a while, as the engine's wait would, for the tests that
// drive a real display and need its events and paints to go through.
#pragma once

#include <glib.h>
#include <poll.h>

#include <vector>

#include "platform/linux-ui/linux_ui.h"

inline void QdTestPumpDevice(QdUiDisplayDevice *device, double seconds) {
  const gint64 end = g_get_monotonic_time() + gint64(seconds * 1e6);
  while (g_get_monotonic_time() < end) {
    std::vector<pollfd> fds;
    double timeout = 0.02;
    device->prepareWait(&fds, &timeout);
    poll(fds.data(), fds.size(), int(timeout * 1000));
    device->finishWait(fds.data(), fds.size());
  }
}
