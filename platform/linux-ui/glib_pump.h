// One turn of GLib's default main context inside a wait of the engine's own: its sources'
// descriptors join the engine's poll, its next due timer shortens the sleep, and what is ready
// afterwards is dispatched. The GTK display and the headless one both wait this way, so the
// media player's bus and timer are served with or without a display.
#pragma once

#include <poll.h>
#include <stddef.h>

#include <vector>

class QdGlibPump {
 public:
  // Appends the context's descriptors and lowers the timeout to its next due source; does
  // nothing when another thread owns the context.
  void prepare(std::vector<pollfd> *fds, double *io_timeout);
  // Hands back what poll reported for the descriptors prepare appended (`fds` from their
  // first) and dispatches the ready sources; true when any ran.
  bool finish(const pollfd *fds, size_t count);

 private:
  // GLib's poll records, which on this system are laid out as pollfd.
  std::vector<pollfd> gfds_;
  int priority_ = 0;
  bool prepared_ = false;
};
