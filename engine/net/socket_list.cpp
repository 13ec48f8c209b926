// The open-socket list: adding, finding by name, the time-out scan that posts
// "socketTimeout" and removes sockets that are done, and ending an object's sockets.
#include <algorithm>

#include "engine/app/app.h"
#include "engine/net/socket.h"

namespace {

// A socket is done when nothing can reach its data any more.
bool IsFinished(const QdSocket &socket) {
  return socket.descriptor < 0 && socket.heldBytes() == 0 && !socket.busy &&
         socket.lookupState != kQdSocketLookupRunning;
}

// Whether one of the socket's deadlines has passed, and the nearest one.
bool DeadlinePassed(const QdSocket &socket, double now, double *io_next) {
  bool passed = false;
  auto check = [&](double deadline) {
    if (now > deadline) passed = true;
    *io_next = std::min(*io_next, deadline);
  };
  if (!socket.connected) check(socket.connectDeadline);
  if (!socket.reads.empty()) check(socket.reads.front().deadline);
  if (!socket.writes.empty()) check(socket.writes.front().deadline);
  return passed;
}

}  // namespace

void QdSocketListAdd(QdSocket *socket) {
  gSockets.push_back(socket);
}

void QdSocketListRemove(size_t index) {
  if (index >= gSockets.size()) return;
  QdSocket *socket = gSockets[index];
  gSockets.erase(gSockets.begin() + static_cast<ptrdiff_t>(index));
  delete socket;
}

QdSocket *QdSocketLookup(QdNameRef name) {
  for (QdSocket *socket : gSockets)
    if (QdNameIsEqualToCaseless(socket->name.get(), name)) return socket;
  return nullptr;
}

QdSocket *QdSocketFind(QdNameRef name) {
  QdSocketsCheckTimeouts();
  return QdSocketLookup(name);
}

double QdSocketsCheckTimeouts() {
  const double now = QdOsGetCurrentTime();
  double next = now + 31536000.0;
  for (size_t index = 0; index < gSockets.size();) {
    QdSocket *socket = gSockets[index];
    if (IsFinished(*socket)) {
      QdSocketListRemove(index);
      continue;
    }
    ++index;
    if (socket->busy || socket->accepting || socket->descriptor < 0) continue;
    if (!DeadlinePassed(*socket, now, &next)) continue;
    if (QdObject *object = socket->owner.get())
      if (gScreen != nullptr)
        gScreen->delayMessage(object, gNameSocketTimeout, socket->name.get(), nullptr);
    // A silent socket reports once per interval.
    const double later = now + gSocketTimeoutInterval;
    socket->connectDeadline = later;
    if (!socket->reads.empty()) socket->reads.front().deadline = later;
    if (!socket->writes.empty()) socket->writes.front().deadline = later;
    socket->activity = true;
    next = std::min(next, later);
  }
  return std::max(0.0, next - now);
}

bool QdSocketsHaveLiveSocket() {
  // Bytes a closed socket still holds with no read waiting for them are not enough: with
  // nothing else left to run, no script can come to read them.
  return std::any_of(gSockets.begin(), gSockets.end(), [](const QdSocket *socket) {
    return !IsFinished(*socket) && (socket->descriptor >= 0 || socket->busy ||
                                     socket->lookupState == kQdSocketLookupRunning ||
                                     !socket->reads.empty());
  });
}

void QdSocketsCloseForObject(QdObject *object) {
  for (QdSocket *socket : gSockets) {
    if (socket->owner.refersTo(object) || !socket->owner.isValid()) socket->notifyClosed();
  }
}

void QdSocketsCloseAll() {
  while (!gSockets.empty()) QdSocketListRemove(gSockets.size() - 1);
}
