// The poll source of the sockets. Before each sleep it serves what needs no descriptor (reads
// just queued with a message, closed sockets whose buffered bytes meet reads, deadlines) and
// lists the descriptors with the events each socket wants; after it, each socket handles
// what was reported. Sockets are found again by serial, since handling one may add others.
#include <poll.h>

#include <algorithm>
#include <vector>

#include "engine/app/app.h"
#include "engine/net/socket.h"
#include "engine/net/socket_readiness.h"

namespace {

QdSocket *FindSocket(uint64_t serial) {
  for (QdSocket *socket : gSockets)
    if (socket->serial() == serial) return socket;
  return nullptr;
}

class SocketPollSource : public QdOsPollSource {
 public:
  bool fill(std::vector<pollfd> *fds, double *io_timeout) override {
    serials_.clear();
    for (size_t i = 0; i < gSockets.size(); ++i) {
      QdSocket *socket = gSockets[i];
      if (socket->transport != nullptr && socket->transport->hasBufferedBytes() &&
          !socket->reads.empty()) {
        // Records the secure layer already holds are not readable on the descriptor, and a
        // read waiting for them, a script's own included, would never wake.
        socket->readReady();
        socket->activity = true;
        continue;
      }
      if (socket->busy) continue;
      if (socket->wakePending) {
        socket->readReady();
        socket->wakePending = false;
      } else if (socket->descriptor < 0 && !socket->reads.empty()) {
        socket->deliverReads();
      }
    }
    if (!gSockets.empty()) *io_timeout = std::min(*io_timeout, QdSocketsCheckTimeouts());
    bool active = false;
    for (QdSocket *socket : gSockets) {
      if (socket->activity) active = true;
      socket->activity = false;
      const short events = socket->wantedEvents();
      if (events == 0) continue;
      fds->push_back(pollfd{socket->descriptor, events, 0});
      serials_.push_back(socket->serial());
    }
    return active;
  }

  bool isActive() const override { return QdSocketsHaveLiveSocket(); }

  bool dispatch(const pollfd *fds, size_t count) override {
    bool served = false;
    for (size_t i = 0; i < count && i < serials_.size(); ++i) {
      if (fds[i].revents == 0) continue;
      QdSocket *socket = FindSocket(serials_[i]);
      if (socket == nullptr || socket->descriptor != fds[i].fd) continue;
      socket->handleEvents(fds[i].revents);
      served = true;
    }
    return served;
  }

 private:
  std::vector<uint64_t> serials_;
};

SocketPollSource gSocketPollSource;

}  // namespace

void QdSocketsInstallPollSource() {
  QdOsPollSetSource(&gSocketPollSource);
}
