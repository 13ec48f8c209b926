// The socket record and the open-socket list. A script names each socket by a text (host,
// ":" and port for an opened one, the port for a listener); every descriptor is non-blocking
// and the readiness layer (socket_readiness.cpp) turns what poll reports into the record's
// reads, writes, accepted connections and the messages sent to the socket's owner.
#pragma once

#include <netinet/in.h>
#include <stdint.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/read_request.h"
#include "engine/net/socket_transport.h"
#include "engine/object/object.h"
#include "foundation/foundation.h"

class QdExecContext;

struct QdSocketWriteRequest {
  std::string data;
  uint32_t sent = 0;
  QdObjectHandle owner;
  QdAutoRef<QdNameRef> message;
  double deadline = 0;
};

enum QdSocketLookupState : uint32_t {
  kQdSocketLookupNone = 0,
  kQdSocketLookupRunning = 1,
  kQdSocketLookupConnecting = 2,
  kQdSocketLookupAfterClose = 3,
  kQdSocketLookupFailed = 4,
};

class QdSocket {
 public:
  QdSocket(QdNameRef name, int descriptor, QdObject *owner);
  ~QdSocket();
  QdSocket(const QdSocket &) = delete;
  QdSocket &operator=(const QdSocket &) = delete;

  // The script's reads and writes (socket_io.cpp). A blocking read answers the data (a new
  // reference) or null with the reason in "the result".
  QdDataRef read(uint32_t count, const char *until, uint32_t occurrences, QdNameRef message,
                 QdObject *owner);
  void write(const std::string &bytes, QdObject *owner, QdNameRef message);
  void close();
  void makeSecure(bool verify, QdNameRef verify_host);

  // Readiness handlers.
  void readReady();
  void writeReady();
  void acceptConnection();
  void deliverReads();
  void notifyClosed();
  bool bindAndConnect(const sockaddr_in &address);

  // A secure socket gets its transport on first use; false (with the error text) when
  // there is none to be had.
  bool ensureTransport();
  ssize_t receiveBytes(void *bytes, size_t size);
  ssize_t sendBytes(const void *bytes, size_t size);
  void closeDescriptor();

  // The dotted address of either end; empty when there is none.
  std::string getLocalAddress() const;
  std::string getPeerAddress() const;

  // The poll events the socket wants now; 0 when it has no descriptor to watch.
  short wantedEvents() const;
  // Serves what poll reported for the descriptor.
  void handleEvents(short events);

  // Tells the socket apart from a later one at the same address.
  uint64_t serial() const { return serial_; }
  uint32_t heldBytes() const { return buffer_count_; }
  const uint8_t *heldData() const { return buffer_.data() + buffer_start_; }
  // Takes `count` bytes from the front of the buffer as data.
  QdDataRef takeBytes(uint32_t count);

  QdAutoRef<QdNameRef> name;
  bool closing = false;
  bool busy = false;
  bool datagram = false;
  bool accepting = false;
  bool wakePending = false;
  bool activity = false;
  bool connected = false;
  bool sharesDescriptor = false;
  uint32_t lookupState = kQdSocketLookupNone;
  QdObjectHandle owner;
  QdAutoRef<QdNameRef> message;
  std::deque<QdSocketReadRequest> reads;
  std::deque<QdSocketWriteRequest> writes;
  std::string errorText;
  double connectDeadline = 0;
  int descriptor = -1;
  QdAutoRef<QdNameRef> verifyHost;
  std::string localAddress;
  uint16_t tlsFlags = 0;
  bool verify = false;
  bool secure = false;
  // Set by the secure layer; null for plain traffic.
  std::unique_ptr<QdSocketTransport> transport;

 private:
  bool growBuffer(uint32_t more);
  // The failure of the last receive or send as the error text, unless one is set already:
  // the transport's, else the system error in the format.
  void setFailure(const char *format);
  void receiveStream();
  void receiveDatagram();
  void post(QdNameRef message, QdValueRef first, QdValueRef second);
  // "socketClosed", at most once.
  void postClosed();
  bool ownerAlive() const { return owner.isValid(); }

  uint64_t serial_ = 0;
  bool closed_posted_ = false;

  std::vector<uint8_t> buffer_;
  uint32_t buffer_start_ = 0;
  uint32_t buffer_count_ = 0;
};

// The open sockets in creation order.
extern std::vector<QdSocket *> gSockets;
// "socketTimeoutInterval", in seconds: how long a connection, a read or a write may wait.
extern double gSocketTimeoutInterval;
extern bool gAllowDatagramBroadcasts;
// A dotted IPv4 address to bind to, or empty.
extern std::string gDefaultNetworkInterface;

// Opens a socket to the name; null with the reason in "the result".
QdSocket *QdSocketOpen(QdNameRef name, const std::string &local_address, bool datagram,
                       QdObject *owner, QdNameRef message, bool secure, bool verify,
                       QdNameRef verify_host);
// Listens on the port; null with the reason in "the result".
QdSocket *QdSocketListen(uint16_t port, QdObject *owner, QdNameRef message, bool datagram,
                         bool secure, bool verify);

// The name's text in the native encoding.
std::string QdSocketNameText(QdNameRef name);

void QdSocketListAdd(QdSocket *socket);
void QdSocketListRemove(size_t index);
// The open socket of that name (caseless), after the time-out scan; null when none.
QdSocket *QdSocketFind(QdNameRef name);
// The same without the scan, for the socket layer's own use while it serves events.
QdSocket *QdSocketLookup(QdNameRef name);
// Posts "socketTimeout" for passed deadlines and removes sockets that are done; answers the
// seconds until the next deadline (a large number when none).
double QdSocketsCheckTimeouts();
// Whether a socket can still move data or has a read waiting: one whose connection has ended
// (by either side or by an error) and that no read waits on does not keep the engine going.
bool QdSocketsHaveLiveSocket();
// Ends the sockets the object owns.
void QdSocketsCloseForObject(QdObject *object);
// Closes and destroys every socket (engine shutdown, tests).
void QdSocketsCloseAll();
