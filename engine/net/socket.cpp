// Opening, connecting, listening, accepting and ending sockets, and the messages they post.
// Reads and writes are socket_io.cpp's; the list and its time-out scan socket_list.cpp's.
#include "engine/net/socket.h"

#include <arpa/inet.h>
#include <errno.h>
#include <stdio.h>
#include <sys/socket.h>
#include <unistd.h>

#include <new>

#include "engine/app/app.h"
#include "engine/script/script.h"
#include "engine/net/host_port.h"
#include "engine/net/resolver.h"

// Added to the current time when a socket is constructed to give its connect deadline: one made at
// 100.0 gets 110.0. A later change affects only sockets made after it.
double gSocketTimeoutInterval = 10.0;

namespace {

// Identifies a socket across a look-up, so a completion for a socket that was destroyed
// meanwhile finds nothing rather than freed memory.
uint64_t gNextSocketSerial = 1;

}  // namespace

// The name as a std::string. A failed conversion gives an empty string with the pending error
// cleared, so callers cannot tell it from an empty name.
std::string QdSocketNameText(QdNameRef name) {
  char *text = nullptr;
  if (!QdStringConvertToCString(QdNameGetString(name), &text)) {
    QdErrorReset();
    return std::string();
  }
  std::string result = text;
  QdMemoryDeallocate(text);
  return result;
}

namespace {

// Holds null when the name could not be made; the error is cleared, so callers have to test get()
// before using it.
QdAutoRef<QdNameRef> MakeName(const std::string &text) {
  QdAutoRef<QdNameRef> name;
  if (!QdNameCreateWithNativeChars(text.data(), static_cast<uint32_t>(text.size()), &name))
    QdErrorReset();
  return name;
}

std::string ErrorOnSocket(int code) {
  // The fixed text takes 16 characters and an int at most 11, so 48 bytes leave ample room.
  char text[48];
  snprintf(text, sizeof text, "Error %d on socket", code);
  return text;
}

// Non-blocking, so that connect and accept return at once instead of stalling the engine, and
// close-on-exec, so that programs the engine starts do not inherit the connection. AF_INET limits
// these sockets to IPv4.
int CreateDescriptor(bool datagram) {
  const int descriptor =
      socket(AF_INET, (datagram ? SOCK_DGRAM : SOCK_STREAM) | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  return descriptor;
}

// What a look-up carries until it completes. It holds the socket's serial and not its address,
// since the socket may be deleted first; the port travels along because the resolver is given only
// the host.
struct PendingLookup {
  uint64_t serial;
  int32_t port;
};

QdSocket *FindBySerial(uint64_t serial);

// The completion of an opening socket's look-up, on the engine thread.
bool HostResolved(void *context, bool ok, bool last, const sockaddr_in *address) {
  // The completion owns this record and deletes it below, whatever became of the socket.
  auto *pending = static_cast<PendingLookup *>(context);
  QdSocket *socket = FindBySerial(pending->serial);
  if (socket != nullptr) {
    // The script closed the socket while the look-up ran. Only the state is recorded; nothing is
    // connected or posted.
    if (socket->closing || socket->descriptor < 0) {
      socket->lookupState = kQdSocketLookupAfterClose;
    } else if (ok) {
      // The answer is const and its port is not the one wanted, so a copy receives the requested
      // port in network byte order.
      sockaddr_in target = *address;
      target.sin_port = htons(static_cast<uint16_t>(pending->port));
      // The result can be ignored, because a failure has already set errorText and gone through
      // notifyClosed.
      socket->bindAndConnect(target);
    } else {
      socket->lookupState = kQdSocketLookupFailed;
      socket->errorText = "can't resolve hostname";
      socket->notifyClosed();
    }
  }
  delete pending;
  return false;
}

}  // namespace

std::vector<QdSocket *> gSockets;
bool gAllowDatagramBroadcasts = false;
std::string gDefaultNetworkInterface;

namespace {

// Every live QdSocket by serial: the constructor adds the entry and the destructor removes it, so
// a pointer found here is still valid.
std::vector<std::pair<uint64_t, QdSocket *>> gSerials;

QdSocket *FindBySerial(uint64_t serial) {
  for (const auto &[key, socket] : gSerials)
    if (key == serial) return socket;
  return nullptr;
}

}  // namespace

QdSocket::QdSocket(QdNameRef name_, int descriptor_, QdObject *owner_)
    : name(QdAutoRef<QdNameRef>::Retained(name_)), owner(owner_), descriptor(descriptor_) {
  // Serials only count up and are not reused, unlike addresses and descriptor numbers, which can
  // return for a different socket.
  serial_ = gNextSocketSerial++;
  gSerials.push_back({serial_, this});
  connectDeadline = QdOsGetCurrentTime() + gSocketTimeoutInterval;
}

QdSocket::~QdSocket() {
  reads.clear();
  writes.clear();
  // A socket that shares its descriptor must leave it open, because the listener it belongs to
  // still uses it.
  if (!sharesDescriptor) closeDescriptor();
  for (auto it = gSerials.begin(); it != gSerials.end(); ++it) {
    if (it->second == this) {
      gSerials.erase(it);
      break;
    }
  }
}

// Safe to repeat: once the descriptor is -1 a further call does nothing. A sharing socket merely
// forgets the number.
void QdSocket::closeDescriptor() {
  if (descriptor < 0) return;
  if (!sharesDescriptor) {
    // The transport goes first, while the descriptor is still open for anything it has to send.
    if (transport != nullptr) transport->shutdown(*this);
    // Peer sockets of a datagram listener lose the descriptor with it, so none writes to a
    // number the system may hand out again.
    for (QdSocket *peer : gSockets)
      if (peer != this && peer->sharesDescriptor && peer->descriptor == descriptor)
        peer->descriptor = -1;
    ::close(descriptor);
  }
  descriptor = -1;
}

void QdSocket::postClosed() {
  // Closing can be noticed on more than one path; the flag keeps the message to one per socket.
  if (closed_posted_) return;
  closed_posted_ = true;
  post(gNameSocketClosed, name.get(), nullptr);
}

void QdSocket::post(QdNameRef posted, QdValueRef first, QdValueRef second) {
  QdObject *object = owner.get();
  // With the owner gone or no screen there is nobody to deliver to, and the message is dropped
  // silently.
  if (object == nullptr || gScreen == nullptr) return;
  gScreen->delayMessage(object, posted, first, second);
}

// Works in two ways. Without a message it resolves the host and starts the connection before
// returning, and failures are put in the result. With a message it returns while the look-up is
// still running, and later failures arrive as a posted socket error. Null means that no socket was
// made.
QdSocket *QdSocketOpen(QdNameRef name, const std::string &local_address, bool datagram,
                       QdObject *owner, QdNameRef message, bool secure, bool verify,
                       QdNameRef verify_host) {
  const std::string text = QdSocketNameText(name);
  const bool with_message = message != nullptr && !QdNameIsEmpty(message);
  sockaddr_in address{};
  std::string host;
  int32_t port = kQdSocketNoPort;
  // Only the part before the first '|' names the host and port, so "example.com:8080|second"
  // connects to example.com on 8080. Without a '|', find gives npos and the whole text is used.
  if (!QdSocketParseHostPort(std::string_view(text).substr(0, text.find('|')), &host, &port))
    return nullptr;
  if (port == kQdSocketNoPort) port = 80;
  if (!with_message && !QdSocketResolveHostPort(host, port, &address)) {
    QdResultSetCString("can't resolve hostname");
    return nullptr;
  }
  const int descriptor = CreateDescriptor(datagram);
  if (descriptor < 0) {
    QdResultSetCString("can't create socket");
    return nullptr;
  }
  if (datagram) {
    const int broadcast = gAllowDatagramBroadcasts ? 1 : 0;
    setsockopt(descriptor, SOL_SOCKET, SO_BROADCAST, &broadcast, sizeof broadcast);
  }
  auto *socket = new (std::nothrow) QdSocket(name, descriptor, owner);
  if (socket == nullptr) {
    ::close(descriptor);
    QdResultSetCString("can't create socket");
    return nullptr;
  }
  socket->localAddress = local_address;
  if (with_message) socket->message = QdAutoRef<QdNameRef>::Retained(message);
  socket->datagram = datagram;
  // A datagram socket has no handshake to wait for, so it counts as connected from the start.
  socket->connected = datagram;
  socket->secure = secure;
  if (secure) {
    socket->tlsFlags |= 4;
    socket->verify = verify;
    if (verify && verify_host != nullptr)
      socket->verifyHost = QdAutoRef<QdNameRef>::Retained(verify_host);
  }
  if (!with_message) {
    if (!socket->bindAndConnect(address)) {
      // The text is copied into the result because errorText dies with the socket on the next
      // line.
      QdResultSetCStringCopy(socket->errorText.empty() ? "can't connect to host"
                                                       : socket->errorText.c_str());
      delete socket;
      return nullptr;
    }
    return socket;
  }
  socket->lookupState = kQdSocketLookupRunning;
  // Allocated before the dotted-address test, so a failed allocation falls through to the common
  // failure exit below.
  auto *pending = new (std::nothrow) PendingLookup{socket->serial(), port};
  sockaddr_in numeric{};
  numeric.sin_family = AF_INET;
  if (pending != nullptr && inet_pton(AF_INET, host.c_str(), &numeric.sin_addr) == 1) {
    // A dotted address resolves to itself; the connect still starts after the command, as
    // a look-up's would.
    socket->lookupState = kQdSocketLookupConnecting;
    numeric.sin_port = htons(static_cast<uint16_t>(port));
    delete pending;
    // A failure here still returns the socket: the caller asked for messages, and notifyClosed has
    // posted the error.
    socket->bindAndConnect(numeric);
    return socket;
  }
  // If the look-up does not start, HostResolved will not run to delete `pending`, so it is deleted
  // here with the socket. Once started, the record belongs to HostResolved.
  if (pending == nullptr || host.empty() ||
      !QdSocketResolveHost(host, false, HostResolved, pending)) {
    delete pending;
    delete socket;
    QdResultSetCString("can't resolve hostname");
    return nullptr;
  }
  return socket;
}

// True means that the connection has been started, not that it is established. On false, errorText
// is set, the descriptor is closed and notifyClosed has run.
bool QdSocket::bindAndConnect(const sockaddr_in &address) {
  lookupState = kQdSocketLookupConnecting;
  // A socket closed in the meantime has nothing to connect; that is not reported as an error.
  if (descriptor < 0) return true;
  const char *failure = nullptr;
  std::string local_host;
  int32_t local_port = kQdSocketNoPort;
  if (!localAddress.empty()) {
    const char *error = nullptr;
    if (!QdSocketSplitHostPort(localAddress, &local_host, &local_port, &error))
      failure = "error parsing the local host and port";
  }
  if (failure == nullptr) {
    // Binding is needed only if a local host, a local port or a default interface was given;
    // otherwise connect picks the local end itself.
    const bool bind_wanted =
        !local_host.empty() || !gDefaultNetworkInterface.empty() || local_port != kQdSocketNoPort;
    if (local_host.empty())
      local_host = !gDefaultNetworkInterface.empty() ? gDefaultNetworkInterface : "0.0.0.0";
    if (local_port == kQdSocketNoPort) local_port = 0;
    if (bind_wanted) {
      sockaddr_in local{};
      const int reuse = 1;
      if (!QdSocketResolveHostPort(local_host, local_port, &local))
        failure = "can't resolve local host and port";
      else if (setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) != 0)
        failure = "can't use the local port";
      else if (bind(descriptor, reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0)
        failure = "can't bind to local host and port";
    }
  }
  // A non-blocking connect normally answers EINPROGRESS and finishes later. EINTR does not stop
  // the attempt either, so neither counts as a failure.
  if (failure == nullptr &&
      connect(descriptor, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 &&
      errno != EINPROGRESS && errno != EINTR && errno != EAGAIN) {
    failure = "can't connect to host";
  }
  if (failure == nullptr) return true;
  errorText = failure;
  notifyClosed();
  return false;
}

QdSocket *QdSocketListen(uint16_t port, QdObject *owner, QdNameRef message, bool datagram,
                         bool secure, bool verify) {
  const int descriptor = CreateDescriptor(datagram);
  if (descriptor < 0) {
    QdResultSetCString("can't create socket");
    return nullptr;
  }
  // Lets a restarted listener bind its port while old connections on it are still in TIME_WAIT.
  const int reuse = 1;
  setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  address.sin_port = htons(port);
  // The default interface, when set, replaces the any-address, so connections arriving through
  // other interfaces are not accepted.
  if (!gDefaultNetworkInterface.empty() &&
      !QdSocketResolveHostPort(gDefaultNetworkInterface, port, &address)) {
    ::close(descriptor);
    QdResultSetCString("can't resolve network interface");
    return nullptr;
  }
  if (bind(descriptor, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
      (!datagram && listen(descriptor, SOMAXCONN) != 0)) {
    // errno is turned into text before the close below, which could overwrite it.
    QdResultSetCStringCopy(ErrorOnSocket(errno).c_str());
    ::close(descriptor);
    return nullptr;
  }
  // Port 0 asked the system for a free port. The number it chose is read back, since the socket is
  // named after its port and the script would otherwise see "0".
  if (port == 0) {
    socklen_t length = sizeof address;
    if (getsockname(descriptor, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
      QdResultSetCString("can't get bound port");
      ::close(descriptor);
      return nullptr;
    }
    port = ntohs(address.sin_port);
  }
  QdAutoRef<QdNameRef> name = MakeName(std::to_string(port));
  auto *socket = name.get() != nullptr ? new (std::nothrow) QdSocket(name, descriptor, owner)
                                       : nullptr;
  if (socket == nullptr) {
    ::close(descriptor);
    QdResultSetCString("can't create socket");
    return nullptr;
  }
  if (message != nullptr) socket->message = QdAutoRef<QdNameRef>::Retained(message);
  socket->accepting = true;
  socket->datagram = datagram;
  socket->connected = true;
  socket->secure = secure;
  return socket;
}

void QdSocket::acceptConnection() {
  sockaddr_in peer{};
  socklen_t length = sizeof peer;
  const int accepted = accept4(descriptor, reinterpret_cast<sockaddr *>(&peer), &length,
                               SOCK_NONBLOCK | SOCK_CLOEXEC);
  // The descriptor is non-blocking, so this also covers a peer that gave up before it was
  // accepted; nothing is posted.
  if (accepted < 0) return;
  // Nobody would receive the connection's messages, so the peer is disconnected at once.
  if (!ownerAlive()) {
    ::close(accepted);
    return;
  }
  std::string peer_text;
  QdSocketAddressToHostName(peer, false, &peer_text);
  // The descriptor's number keeps two connections from one host apart.
  QdAutoRef<QdNameRef> accepted_name = MakeName(peer_text + ":" + std::to_string(accepted));
  auto *connection = accepted_name.get() != nullptr
                         ? new (std::nothrow) QdSocket(accepted_name, accepted, owner.get())
                         : nullptr;
  if (connection == nullptr) {
    ::close(accepted);
    return;
  }
  connection->connected = true;
  // The connection joins the list before its message is posted, so it can be found when the
  // handler runs.
  QdSocketListAdd(connection);
  if (message.get() != nullptr) post(message, accepted_name.get(), name.get());
  activity = true;
}

// Unread input is dropped at once, but with writes still queued the descriptor stays open so that
// they can be sent; `closing` marks the socket as on its way out.
void QdSocket::close() {
  reads.clear();
  buffer_start_ = buffer_count_ = 0;
  if (writes.empty()) closeDescriptor();
  closing = true;
}

void QdSocket::notifyClosed() {
  writes.clear();
  closeDescriptor();
  // An operation is in progress on the socket, so the descriptor is closed but no message is
  // posted from here.
  if (busy) return;
  if (!errorText.empty()) {
    QdAutoRef<QdStringRef> text;
    if (QdStringCreateWithNativeChars(errorText.data(), static_cast<uint32_t>(errorText.size()),
                                      &text))
      post(gNameSocketError, name.get(), text.get());
    else
      QdErrorReset();
  } else {
    // Received data is still unread, so the closed message is held back and the script can read it
    // first. An error is posted without this wait.
    if (buffer_count_ > 0) return;
    postClosed();
  }
  activity = true;
}

// Only records the request; no handshake happens here. On a socket that is already secure the call
// changes nothing, including the verify settings.
void QdSocket::makeSecure(bool verify_peer, QdNameRef verify_host) {
  if (secure) return;
  tlsFlags |= 4;
  secure = true;
  verify = verify_peer;
  if (verify_peer && verify_host != nullptr)
    verifyHost = QdAutoRef<QdNameRef>::Retained(verify_host);
}

namespace {

// The dotted address getsockname or getpeername gives; empty when it fails.
std::string EndAddress(int descriptor, int (*query)(int, sockaddr *, socklen_t *)) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  std::string text;
  // Both queries have the same signature, so one helper serves either end. A closed descriptor, or
  // a peer query before the connection exists, leaves the text empty.
  if (descriptor >= 0 && query(descriptor, reinterpret_cast<sockaddr *>(&address), &length) == 0)
    QdSocketAddressToHostName(address, false, &text);
  return text;
}

}  // namespace

std::string QdSocket::getLocalAddress() const {
  return EndAddress(descriptor, getsockname);
}

std::string QdSocket::getPeerAddress() const {
  return EndAddress(descriptor, getpeername);
}
