// The default host: a wait over an eventfd that wake() signals, so the shell and the hand-over
// work in a process without an engine.
#include "platform/linux-system/system_host.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cmath>
#include <cstring>

#include "platform/linux-system/file_handle.h"

namespace {

QdSystemHost gDefaultHost;

int WakeDescriptor() {
  // Made once on first use, even if threads race for it. Non-blocking reads let the drain loops
  // below end once the counter is empty.
  static int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  return fd;
}

}  // namespace

QdSystemHost *gSystemHost = &gDefaultHost;

void QdSystemHostSet(QdSystemHost *host) {
  // The pointer is kept, not copied, so the host must outlive its installation.
  gSystemHost = host != nullptr ? host : &gDefaultHost;
}

QdSystemHost *QdSystemHostGetDefault() {
  return &gDefaultHost;
}

bool QdSystemHost::wait(double seconds) {
  QdOsFlushWrittenFiles();
  int fd = WakeDescriptor();
  pollfd wake = {fd, POLLIN, 0};
  // Rounding up keeps a short wait from becoming a busy poll: 0.0004 s gives 1 ms, not 0.
  int milliseconds = seconds > 0 ? int(std::ceil(seconds * 1000)) : 0;
  if (poll(&wake, fd >= 0 ? 1 : 0, milliseconds) > 0) {
    uint64_t count;
    // The first read takes the whole count and zeroes it; the next fails and ends the loop. An
    // undrained count would end the next wait at once.
    while (read(fd, &count, sizeof count) == sizeof count) {
    }
  }
  return false;
}

bool QdSystemHost::waitForInput(int fd, double seconds) {
  QdOsFlushWrittenFiles();
  int wake_fd = WakeDescriptor();
  pollfd watched[2] = {{fd, POLLIN, 0}, {wake_fd, POLLIN, 0}};
  int milliseconds = seconds > 0 ? int(std::ceil(seconds * 1000)) : 0;
  // Without a wake descriptor the second entry is not polled and its revents stays 0. Input on fd
  // is left for the caller to read.
  if (poll(watched, wake_fd >= 0 ? 2 : 1, milliseconds) > 0 && (watched[1].revents & POLLIN) != 0) {
    uint64_t count;
    while (read(wake_fd, &count, sizeof count) == sizeof count) {
    }
  }
  return false;
}

void QdSystemHost::wake() {
  // The count persists, so a wake sent before the wait begins still ends it.
  uint64_t one = 1;
  int fd = WakeDescriptor();
  if (fd >= 0 && write(fd, &one, sizeof one) < 0) {
    // A full counter already wakes the waiter.
  }
}

QdStringRef QdSystemHost::serialControlString() {
  return QdSTR("baud=9600 parity=N data=8 stop=1");
}
