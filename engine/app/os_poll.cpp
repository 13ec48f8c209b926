// Clock and poll(2) over the wake descriptor.
#include "engine/app/os_poll.h"

#include <poll.h>
#include <time.h>

#include <cmath>

#include "engine/app/notify.h"

double QdOsGetCurrentTime() {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

bool QdOsPoll(double seconds) {
  if (!(seconds > 0)) seconds = 0;
  // A year is as good as forever, and keeps the conversion in range.
  if (seconds > 31536000.0) seconds = 31536000.0;
  double whole = std::floor(seconds);
  timespec timeout;
  timeout.tv_sec = static_cast<time_t>(whole);
  timeout.tv_nsec = static_cast<long>((seconds - whole) * 1e9);
  pollfd wake = {QdNotifyGetWakeDescriptor(), POLLIN, 0};
  int ready = ppoll(&wake, wake.fd >= 0 ? 1 : 0, &timeout, nullptr);
  if (ready > 0 && (wake.revents & POLLIN) != 0) QdNotifyResetWake();
  return false;
}
