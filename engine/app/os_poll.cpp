// Clock and ppoll(2) over the wake descriptor and the poll source's descriptors.
#include "engine/app/os_poll.h"

#include <time.h>

#include <cmath>

#include "engine/app/notify.h"

namespace {

QdOsPollSource *gPollSource = nullptr;
int gWatchedDescriptor = -1;

timespec ToTimespec(double seconds) {
  if (!(seconds > 0)) seconds = 0;
  // A year is as good as forever, and keeps the conversion in range.
  if (seconds > 31536000.0) seconds = 31536000.0;
  const double whole = std::floor(seconds);
  timespec timeout;
  timeout.tv_sec = static_cast<time_t>(whole);
  timeout.tv_nsec = static_cast<long>((seconds - whole) * 1e9);
  return timeout;
}

}  // namespace

int QdOsPollWatchDescriptor(int fd) {
  const int previous = gWatchedDescriptor;
  gWatchedDescriptor = fd;
  return previous;
}

void QdOsPollSetSource(QdOsPollSource *source) {
  gPollSource = source;
}

bool QdOsPollHasActiveSource() {
  return gPollSource != nullptr && gPollSource->isActive();
}

bool QdOsPoll(double seconds) {
  return QdOsPollWith(seconds, nullptr);
}

bool QdOsPollWith(double seconds, std::vector<pollfd> *extra) {
  // Reused between polls, so a wait allocates nothing once it has grown.
  static thread_local std::vector<pollfd> fds;
  fds.clear();
  fds.push_back(pollfd{QdNotifyGetWakeDescriptor(), POLLIN, 0});
  bool served = false;
  if (gPollSource != nullptr && gPollSource->fill(&fds, &seconds)) {
    served = true;
    seconds = 0;
  }
  const size_t source_end = fds.size();
  if (extra != nullptr) fds.insert(fds.end(), extra->begin(), extra->end());
  const size_t watched = fds.size();
  if (gWatchedDescriptor >= 0) fds.push_back(pollfd{gWatchedDescriptor, POLLIN, 0});
  // Handlers that ran before this sleep may have written files that others now look at.
  if (seconds > 0) QdOsFlushWrittenFiles();
  const timespec timeout = ToTimespec(seconds);
  // A wake descriptor of -1 is ignored by poll.
  const int ready = ppoll(fds.data(), fds.size(), &timeout, nullptr);
  if (extra != nullptr)
    for (size_t i = 0; i < extra->size(); ++i)
      (*extra)[i].revents = ready > 0 ? fds[source_end + i].revents : 0;
  if (ready <= 0) return served;
  if (watched < fds.size() && fds[watched].revents != 0) served = true;
  if ((fds[0].revents & POLLIN) != 0) QdNotifyResetWake();
  if (gPollSource != nullptr && source_end > 1 &&
      gPollSource->dispatch(fds.data() + 1, source_end - 1))
    served = true;
  return served;
}
