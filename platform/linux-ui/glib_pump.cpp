// GLib's default context driven from the engine's poll.
#include "platform/linux-ui/glib_pump.h"

#include <glib.h>

#include <algorithm>

namespace {

static_assert(sizeof(GPollFD) == sizeof(pollfd) && offsetof(GPollFD, revents) ==
                  offsetof(pollfd, revents),
              "GLib's poll records are pollfd");

GPollFD *Records(std::vector<pollfd> &fds) {
  return reinterpret_cast<GPollFD *>(fds.data());
}

}  // namespace

void QdGlibPump::prepare(std::vector<pollfd> *fds, double *io_timeout) {
  GMainContext *context = g_main_context_default();
  if (!g_main_context_acquire(context)) return;
  // The context stays acquired from here until finish releases it, so finish must follow on the
  // same thread.
  prepared_ = true;
  if (g_main_context_prepare(context, &priority_)) *io_timeout = 0;
  gint timeout = -1;
  gint count = 0;
  for (;;) {
    // The query returns the number of records needed even when they don't fit: with 12
    // descriptors, the first pass offers 8 and gets 12, the second offers 12 and ends.
    gfds_.resize(size_t(std::max(count, 8)));
    count = g_main_context_query(context, priority_, &timeout, Records(gfds_), gint(gfds_.size()));
    if (size_t(count) <= gfds_.size()) break;
  }
  gfds_.resize(size_t(count));
  // Milliseconds, or -1 for no deadline: 250 caps the wait at 0.25 seconds.
  if (timeout >= 0) *io_timeout = std::min(*io_timeout, timeout / 1000.0);
  for (const pollfd &gfd : gfds_) fds->push_back(pollfd{gfd.fd, gfd.events, 0});
}

bool QdGlibPump::finish(const pollfd *fds, size_t count) {
  if (!prepared_) return false;
  prepared_ = false;
  GMainContext *context = g_main_context_default();
  // Relies on prepare's append order; a record beyond count is reported as not ready.
  for (size_t i = 0; i < gfds_.size(); ++i) gfds_[i].revents = i < count ? fds[i].revents : 0;
  bool dispatched = false;
  if (g_main_context_check(context, priority_, Records(gfds_), gint(gfds_.size()))) {
    g_main_context_dispatch(context);
    dispatched = true;
  }
  g_main_context_release(context);
  return dispatched;
}
