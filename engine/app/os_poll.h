// The sleep of the wait loop (the clock is the system layer's). The sleep ends early when another thread
// wakes the engine (notify.h) or when a descriptor of the installed poll source is ready.
#pragma once

#include <poll.h>
#include <stddef.h>

#include <vector>

#include "platform/linux-system/linux_system.h"

// Descriptors a library above the wait loop (the sockets) watches during its sleep.
class QdOsPollSource {
 public:
  virtual ~QdOsPollSource() = default;
  // Appends the descriptors and events to watch and may shorten the sleep; true when work
  // was done or is ready now, so the poll only looks.
  virtual bool fill(std::vector<pollfd> *fds, double *io_timeout) = 0;
  // Serves what poll reported for the descriptors fill appended; true when it served any.
  virtual bool dispatch(const pollfd *fds, size_t count) = 0;
  // Whether the source has anything open that may still bring work.
  virtual bool isActive() const = 0;
};

// Installs the source (null removes it).
void QdOsPollSetSource(QdOsPollSource *source);
// True when an installed source is active: the engine keeps waiting for it.
bool QdOsPollHasActiveSource();

// A descriptor (-1: none) whose input or hang-up ends the sleep as served work; the previous
// one is returned, for the caller to put back.
int QdOsPollWatchDescriptor(int fd);

// Sleeps for up to `seconds` (0 only looks), until the engine is woken (consuming the wake)
// or until a watched descriptor is ready. True when it served something.
bool QdOsPoll(double seconds);
// The same sleep watching the caller's descriptors too (the display's): their results are
// written back into them; they count as served only for the caller to decide.
bool QdOsPollWith(double seconds, std::vector<pollfd> *extra);
