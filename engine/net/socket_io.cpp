// Data over a socket: the receive buffer, the read and write queues, their delivery by
// message, the blocking forms that turn the event loop until they are met, and the poll
// events each socket asks for.
#include <arpa/inet.h>
#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>

#include "engine/app/app.h"
#include "engine/net/host_port.h"
#include "engine/net/resolver.h"
#include "engine/net/socket.h"
#include "engine/script/script.h"

namespace {

// The most a datagram can hold.
constexpr size_t kDatagramLimit = 65536;
// Secure layers may hold decrypted bytes the descriptor does not count.
constexpr uint32_t kSecureReadSize = 65536;
constexpr const char *kUntilTooLong = "until string not found in 64 MB";

// The format must take exactly one int. The result is cut at 47 characters; code 104 with "Error
// %d reading socket" gives "Error 104 reading socket".
std::string ErrorText(const char *format, int code) {
  char text[48];
  snprintf(text, sizeof text, format, code);
  return text;
}

// These errors leave the socket open: the caller returns and tries again at the next readiness.
// ENOTCONN is among them because a connection still being set up is not a failure.
bool WouldBlock(int error) {
  return error == EAGAIN || error == EWOULDBLOCK || error == ENOTCONN || error == EINTR;
}

// Posts a message carrying data, due now, with its parameters in a list.
void PostWithData(QdObject *object, QdNameRef message, const QdValueRef *values, uint32_t count) {
  // Callers pass what an object handle answers, so a null object means the owner is gone and the
  // message is dropped.
  if (object == nullptr || gScreen == nullptr) return;
  QdAutoRef<QdProperListRef> parameters;
  if (!QdProperListCreate(values, count, &parameters)) {
    QdErrorReset();
    return;
  }
  gScreen->addMessage(object, message, QdOsGetCurrentTime(), parameters.get());
}

// Finds the request by address and never looks inside it, so a request that has already left the
// queue is simply not found. The blocking calls rely on this when they give up.
template <typename Queue, typename Request>
void Unlink(Queue &queue, const Request *request) {
  for (auto it = queue.begin(); it != queue.end(); ++it) {
    if (&*it == request) {
      queue.erase(it);
      return;
    }
  }
}

}  // namespace

// While this is null, ensureTransport refuses every secure socket that has no transport yet.
QdSocketSecureTransportFactory gSocketSecureTransportFactory = nullptr;

void QdSocket::setFailure(const char *format) {
  // Saved first, because the calls below may change errno before the format gets it.
  const int error = errno;
  if (errorText.empty() && transport != nullptr) errorText = transport->copyErrorText();
  if (errorText.empty()) errorText = ErrorText(format, error);
}

bool QdSocket::ensureTransport() {
  if (!secure || transport != nullptr) return true;
  if (gSocketSecureTransportFactory != nullptr) transport = gSocketSecureTransportFactory(*this);
  if (transport != nullptr) return true;
  errorText = "TLS is not available";
  // Callers test errno after a -1. A stale EAGAIN would make WouldBlock take this for a wait and
  // retry for ever.
  errno = EPROTO;
  return false;
}

ssize_t QdSocket::receiveBytes(void *bytes, size_t size) {
  if (!ensureTransport()) return -1;
  if (transport != nullptr) return transport->receive(*this, bytes, size);
  return recv(descriptor, bytes, size, 0);
}

ssize_t QdSocket::sendBytes(const void *bytes, size_t size) {
  if (!ensureTransport()) return -1;
  if (transport != nullptr) return transport->send(*this, bytes, size);
  // MSG_NOSIGNAL turns a send to a closed peer into an EPIPE error; otherwise SIGPIPE would end
  // the process by default.
  return ::send(descriptor, bytes, size, MSG_NOSIGNAL);
}

// Makes room for `more` bytes behind the held ones. It may move or reallocate the buffer, so a
// pointer from heldData() must be fetched again afterwards.
bool QdSocket::growBuffer(uint32_t more) {
  // Added in 64 bits so that a large request cannot wrap; the limit below leaves room for the 4096
  // spare bytes within 32 bits.
  const uint64_t needed = static_cast<uint64_t>(buffer_count_) + more;
  if (needed > UINT32_MAX - 4096) return false;
  if (buffer_start_ + needed <= buffer_.size()) return true;
  // Bytes already handed over make room first; the buffer grows only when that is not enough.
  if (buffer_start_ > 0) {
    // With 100 bytes held at offset 50, a size of 320 and 200 more wanted, 350 does not fit, but
    // after the move 300 does. The ranges may overlap, hence memmove.
    memmove(buffer_.data(), buffer_.data() + buffer_start_, buffer_count_);
    buffer_start_ = 0;
  }
  if (needed <= buffer_.size()) return true;
  // Doubling keeps repeated small receives from copying the data each time. Needing 20000 with a
  // size of 16000 gives 32000; needing 5000 with 4500 gives 9096.
  const size_t grown = std::max<size_t>(needed + 4096, buffer_.size() * 2);
  buffer_.resize(grown);
  return true;
}

// A count above what is held is cut to it. The caller owns the reference answered, which is the
// empty data when the copy cannot be made.
QdDataRef QdSocket::takeBytes(uint32_t count) {
  count = std::min(count, buffer_count_);
  QdDataRef data = nullptr;
  if (!QdDataCreateWithBytes(heldData(), count, &data)) {
    QdErrorReset();
    data = static_cast<QdDataRef>(QdValueRetain(kQdEmptyData));
  }
  // Taking only moves the start forward; growBuffer reclaims the gap later, and an empty buffer
  // starts again at 0 at no cost.
  buffer_start_ += count;
  buffer_count_ -= count;
  if (buffer_count_ == 0) buffer_start_ = 0;
  return data;
}

void QdSocket::readReady() {
  if (datagram) {
    receiveDatagram();
    return;
  }
  if (accepting) {
    if (descriptor >= 0) acceptConnection();
    activity = true;
    return;
  }
  if (descriptor >= 0) {
    receiveStream();
    // An error ends the work here. After a plain end of stream deliverReads still runs, since the
    // test of a read takes the missing descriptor into account.
    if (descriptor < 0 && !errorText.empty()) return;
  }
  wakePending = false;
  deliverReads();
}

void QdSocket::receiveStream() {
  int pending = 0;
  uint32_t size = kSecureReadSize;
  if (transport == nullptr) {
    // A closed peer makes the descriptor readable with 0 bytes pending. Asking for at least 1 lets
    // recv report that end as 0; a request for 0 bytes would answer 0 in either case.
    if (ioctl(descriptor, FIONREAD, &pending) != 0 || pending < 1) pending = 1;
    size = static_cast<uint32_t>(pending);
  }
  if (!growBuffer(size)) {
    errorText = "Out of memory";
    notifyClosed();
    return;
  }
  // Computed after growBuffer, which may have moved the bytes.
  const ssize_t received = receiveBytes(buffer_.data() + buffer_start_ + buffer_count_, size);
  if (received > 0) {
    buffer_count_ += static_cast<uint32_t>(received);
    // Arriving data renews only the first read's deadline, so a slow transfer that keeps moving
    // does not time out.
    if (!reads.empty()) reads.front().deadline = QdOsGetCurrentTime() + gSocketTimeoutInterval;
    return;
  }
  if (received < 0 && WouldBlock(errno)) return;
  // Only a negative answer sets an error text. Zero is the peer's orderly end, and the empty text
  // lets later code tell the two apart.
  if (received < 0) setFailure("Error %d reading socket");
  notifyClosed();
}

void QdSocket::receiveDatagram() {
  if (descriptor < 0) return;
  std::vector<uint8_t> bytes(kDatagramLimit + 1);
  sockaddr_in peer{};
  socklen_t length = sizeof peer;
  const ssize_t received = recvfrom(descriptor, bytes.data(), bytes.size(), 0,
                                    reinterpret_cast<sockaddr *>(&peer), &length);
  // Zero is not an end here, as it is for a stream: an empty datagram is valid and is delivered
  // with empty data.
  if (received < 0) {
    if (WouldBlock(errno)) return;
    errorText = ErrorText("Error %d on socket", errno);
    notifyClosed();
    return;
  }
  // Without a message or a live owner the datagram is already taken from the system and is
  // dropped.
  if (message.get() != nullptr && owner.isValid()) {
    std::string peer_text;
    QdSocketAddressToHostName(peer, false, &peer_text);
    peer_text.push_back(':');
    peer_text.append(std::to_string(ntohs(peer.sin_port)));
    QdAutoRef<QdNameRef> peer_name;
    if (!QdNameCreateWithNativeChars(peer_text.data(), static_cast<uint32_t>(peer_text.size()),
                                     &peer_name)) {
      QdErrorReset();
      return;
    }
    // A listener gets one record per peer name. It borrows the listener's descriptor, so
    // wantedEvents asks nothing for it and write addresses each datagram from its name.
    if (accepting && QdSocketLookup(peer_name.get()) == nullptr) {
      auto *peer_socket = new QdSocket(peer_name.get(), descriptor, owner.get());
      peer_socket->datagram = true;
      peer_socket->connected = true;
      peer_socket->sharesDescriptor = true;
      QdSocketListAdd(peer_socket);
    }
    QdAutoRef<QdDataRef> data;
    if (!QdDataCreateWithBytes(bytes.data(), static_cast<uint32_t>(received), &data)) {
      QdErrorReset();
      return;
    }
    // The receiver gets the peer's name, the data, then the name of the socket it came in on.
    const QdValueRef values[3] = {peer_name.get(), data.get(), name.get()};
    PostWithData(owner.get(), message.get(), values, 3);
  }
  activity = true;
  wakePending = false;
}

// Serves reads strictly in queue order: the first unmet one holds back those behind it. While a
// blocking call has set `busy`, nothing is delivered here, so that a blocking read can take its
// own bytes.
void QdSocket::deliverReads() {
  if (busy) return;
  while (!reads.empty()) {
    QdSocketReadRequest &head = reads.front();
    const QdReadState state =
        QdSocketTestRead(head, heldData(), buffer_count_, descriptor < 0, !errorText.empty());
    if (state == QdReadState::kTooLong) {
      errorText = kUntilTooLong;
      reads.clear();
      notifyClosed();
      return;
    }
    if (state != QdReadState::kComplete) break;
    QdAutoRef<QdDataRef> data(takeBytes(head.count));
    // Owner and message are taken out first, because pop_front destroys the request that `head`
    // refers to.
    QdObjectHandle read_owner = head.owner;
    QdAutoRef<QdNameRef> read_message = std::move(head.message);
    reads.pop_front();
    if (read_message.get() != nullptr) {
      const QdValueRef values[2] = {name.get(), data.get()};
      PostWithData(read_owner.get(), read_message.get(), values, 2);
    }
    // The closed message waits until the last held byte has been handed over.
    if (buffer_count_ == 0 && descriptor < 0) postClosed();
    activity = true;
  }
}

void QdSocket::writeReady() {
  if (!connected && message.get() != nullptr && owner.isValid()) {
    // Moving the message out leaves it null, so the connection is announced once.
    QdAutoRef<QdNameRef> connect_message = std::move(message);
    post(connect_message.get(), name.get(), nullptr);
  }
  connected = true;
  // A listener has no peer: what is written to it waits until it times out.
  while (!writes.empty() && descriptor >= 0 && !accepting) {
    QdSocketWriteRequest &head = writes.front();
    if (head.sent >= head.data.size()) {
      // A finished blocking write waits at the head for its caller.
      if (head.message.get() == nullptr) break;
    } else {
      const ssize_t sent = sendBytes(head.data.data() + head.sent, head.data.size() - head.sent);
      if (sent < 0) {
        // The head keeps its `sent` offset, so the next call resumes at the same byte.
        if (WouldBlock(errno)) break;
        setFailure("Error %d on socket");
        notifyClosed();
        return;
      }
      // If 4000 of 10000 bytes are accepted, `sent` becomes 4000, the deadline is renewed and the
      // loop stops; wantedEvents asks for POLLOUT while the queue is not empty.
      head.sent += static_cast<uint32_t>(sent);
      head.deadline = QdOsGetCurrentTime() + gSocketTimeoutInterval;
      if (head.sent < head.data.size()) break;
    }
    // A blocking write stays at the head so that write() can see it is finished. Writes behind it
    // start once write() has unlinked it.
    if (head.message.get() == nullptr) break;
    QdObjectHandle write_owner = head.owner;
    QdAutoRef<QdNameRef> write_message = std::move(head.message);
    writes.pop_front();
    if (QdObject *object = write_owner.get())
      if (gScreen != nullptr)
        gScreen->delayMessage(object, write_message.get(), name.get(), nullptr);
    activity = true;
  }
  // A close asked for while data was queued is carried out here, after the last write has left.
  if (closing && writes.empty()) closeDescriptor();
}

// Only the last of three paths blocks: a datagram socket records the receiver, a read with a
// message is queued and answers null at once, and one without turns the event loop until it is met
// or stopped.
QdDataRef QdSocket::read(uint32_t count, const char *until, uint32_t occurrences,
                         QdNameRef read_message, QdObject *read_owner) {
  const bool with_message = read_message != nullptr && !QdNameIsEmpty(read_message);
  if (datagram) {
    // Datagrams arrive by message: the read only says where they go.
    message = QdAutoRef<QdNameRef>::Retained(read_message);
    owner = read_owner;
    return nullptr;
  }
  if (accepting) {
    QdResultSetCString("can't read from this socket");
    return nullptr;
  }
  QdSocketReadRequest request;
  request.count = count;
  request.hasUntil = until != nullptr;
  if (until != nullptr) request.untilString = until;
  request.occurrences = occurrences > 0 ? occurrences : 1;
  request.owner = read_owner;
  if (with_message) request.message = QdAutoRef<QdNameRef>::Retained(read_message);
  request.deadline = QdOsGetCurrentTime() + gSocketTimeoutInterval;
  reads.push_back(std::move(request));
  // A deque keeps references to its elements when others are added or removed at its ends, so this
  // pointer survives reads queued during the wait.
  QdSocketReadRequest *mine = &reads.back();
  // A count too large for the buffer fails now. A read up to a text has no known size, so its room
  // grows as data arrives.
  if (until == nullptr && !growBuffer(count)) {
    Unlink(reads, mine);
    QdResultSetCString("Out of memory");
    return nullptr;
  }
  if (with_message) {
    wakePending = true;
    QdNotifyWake();
    // Bytes already held may meet the read without any new event from the descriptor.
    deliverReads();
    QdResultClear();
    return nullptr;
  }
  busy = true;
  // Bytes already held may meet the read; the descriptor is asked only when they do not.
  bool interrupted = false;
  if (reads.size() != 1 || QdSocketTestRead(*mine, heldData(), buffer_count_, descriptor < 0,
                                            !errorText.empty()) != QdReadState::kComplete) {
    readReady();
    interrupted = gScreen != nullptr && gScreen->wait(0, false, true);
  }
  const char *stop = nullptr;
  for (;;) {
    const bool is_head = !reads.empty() && &reads.front() == mine;
    QdReadState state = QdReadState::kPending;
    if (is_head)
      state =
          QdSocketTestRead(*mine, heldData(), buffer_count_, descriptor < 0, !errorText.empty());
    // Completion is tested before error, end, time-out and interruption, so data that has already
    // arrived wins over them.
    if (state == QdReadState::kComplete) {
      QdDataRef data = takeBytes(mine->count);
      // The data is still answered; the result tells the script that the stream's end completed
      // the read.
      if (mine->eof) QdResultSetCString("eof");
      reads.pop_front();
      busy = false;
      return data;
    }
    if (state == QdReadState::kTooLong) {
      stop = kUntilTooLong;
      errorText = kUntilTooLong;
      break;
    }
    if (!errorText.empty()) {
      stop = errorText.c_str();
      break;
    }
    if (descriptor < 0) {
      stop = "eof";
      break;
    }
    if (QdOsGetCurrentTime() > mine->deadline) {
      stop = "timeout";
      break;
    }
    if (interrupted) {
      stop = "interrupted";
      break;
    }
    // The short wait makes the loop look at the deadline even when no event comes. An interruption
    // is acted on only after the next completion test.
    interrupted = gScreen == nullptr || gScreen->wait(0.25, false, true);
  }
  // Copied because `stop` may point into errorText, which can change later.
  QdResultSetCStringCopy(stop);
  Unlink(reads, mine);
  busy = false;
  return nullptr;
}

// Datagrams go out at once and are never queued. Stream writes join the queue: with a message the
// call returns straight away, without one it turns the event loop until its bytes are sent or it
// is stopped.
void QdSocket::write(const std::string &bytes, QdObject *write_owner, QdNameRef write_message) {
  const bool with_message = write_message != nullptr && !QdNameIsEmpty(write_message);
  if (datagram) {
    ssize_t sent = -1;
    // The shared descriptor belongs to a listener and has no fixed peer, so the destination is
    // parsed back from the record's name.
    if (sharesDescriptor) {
      std::string host, port, rest;
      QdSocketSplitAddress(QdSocketNameText(name.get()), &host, &port, &rest);
      sockaddr_in peer{};
      peer.sin_family = AF_INET;
      // Text that is not a number gives 0, which the range check rejects; `sent` then stays -1 and
      // the error is reported.
      const int port_number = atoi(port.c_str());
      if (inet_pton(AF_INET, host.c_str(), &peer.sin_addr) == 1 && port_number > 0 &&
          port_number < 65536) {
        peer.sin_port = htons(static_cast<uint16_t>(port_number));
        sent = sendto(descriptor, bytes.data(), bytes.size(), MSG_NOSIGNAL,
                      reinterpret_cast<const sockaddr *>(&peer), sizeof peer);
      }
    } else if (descriptor >= 0) {
      sent = ::send(descriptor, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    // This covers a full send buffer too: the datagram is not kept for a retry.
    if (sent < 0) {
      QdResultSetCString("error sending datagram");
      return;
    }
    if (with_message && write_owner != nullptr && gScreen != nullptr) {
      gScreen->delayMessage(write_owner, write_message, name.get(), nullptr);
      activity = true;
    }
    return;
  }
  QdSocketWriteRequest request;
  request.data = bytes;
  request.owner = write_owner;
  if (with_message) request.message = QdAutoRef<QdNameRef>::Retained(write_message);
  request.deadline = QdOsGetCurrentTime() + gSocketTimeoutInterval;
  writes.push_back(std::move(request));
  QdSocketWriteRequest *mine = &writes.back();
  if (with_message) {
    // Before the connection is up the request just waits; the first writeReady sends it.
    if (connected) writeReady();
    return;
  }
  busy = true;
  if (connected) writeReady();
  const char *stop = nullptr;
  for (;;) {
    if (!errorText.empty()) {
      stop = errorText.c_str();
      break;
    }
    if (descriptor < 0) {
      stop = "socket closed";
      break;
    }
    const bool is_head = !writes.empty() && &writes.front() == mine;
    // An empty write meets this as soon as it is at the head, as 0 sent is not less than 0 bytes.
    if (is_head && mine->sent >= mine->data.size()) break;
    // Time spent waiting behind other writes is not checked here.
    if (is_head && QdOsGetCurrentTime() > mine->deadline) {
      stop = "timeout";
      break;
    }
    if (gScreen == nullptr || gScreen->wait(0.25, false, true)) {
      stop = "interrupted";
      break;
    }
  }
  if (stop != nullptr) QdResultSetCStringCopy(stop);
  // Removed whether finished or not. After a time-out or interruption part of the data may already
  // have been sent.
  Unlink(writes, mine);
  busy = false;
  // Writes queued behind this one go on.
  if (connected && !writes.empty()) writeReady();
  // With an empty queue writeReady was not called above, so a close requested during the wait is
  // completed here.
  if (closing && writes.empty()) closeDescriptor();
}

short QdSocket::wantedEvents() const {
  // A record sharing a descriptor is served through its listener; polling it too would watch the
  // same descriptor twice.
  if (descriptor < 0 || sharesDescriptor) return 0;
  if (lookupState == kQdSocketLookupRunning || lookupState == kQdSocketLookupFailed) return 0;
  // A non-blocking connect reports its outcome by becoming writable.
  if (!connected) return POLLOUT;
  short events = 0;
  // With no read queued, a plain stream's bytes stay in the system's buffer, which in time holds
  // the sender back.
  if (!closing && (!reads.empty() || accepting || datagram)) events |= POLLIN;
  // The peer's end is noticed even when no read waits, as the closed message needs.
  if (!closing && !datagram && !accepting) events |= POLLRDHUP;
  // Asked for only with data queued, since an idle connection is nearly always writable and poll
  // would return at once.
  if (!writes.empty()) events |= POLLOUT;
  if (transport != nullptr && !accepting && !closing) events = transport->adjustEvents(events);
  return events;
}

void QdSocket::handleEvents(short events) {
  if (descriptor < 0) return;
  // For a pending connect, writability alone does not mean success: SO_ERROR holds the outcome,
  // with 0 for connected. Reading it also clears it.
  if ((events & POLLERR) != 0 || (!connected && (events & (POLLOUT | POLLHUP)) != 0)) {
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
    if (error != 0) {
      errorText = ErrorText("Error %d on socket", error);
      notifyClosed();
      return;
    }
  }
  if (!connected) {
    // Marks the socket connected, announces it and starts the queued writes.
    writeReady();
    return;
  }
  if (transport != nullptr && !accepting) {
    // A TLS connection moves both ways whatever the queues wait for: a read may need the
    // descriptor writable, a write the peer's bytes, and the handshake either.
    if ((events & (POLLIN | POLLOUT | POLLRDHUP | POLLHUP)) != 0) readReady();
    // readReady may have closed the descriptor, so it is checked again.
    if (descriptor >= 0 && !writes.empty()) writeReady();
    return;
  }
  if ((events & (POLLIN | POLLRDHUP | POLLHUP)) != 0) readReady();
  if (descriptor >= 0 && (events & (POLLRDHUP | POLLHUP)) != 0 && !accepting && !datagram &&
      !secure) {
    // readReady took everything the peer sent before it closed.
    if (descriptor >= 0) notifyClosed();
    // Reads are tested once more because the end of the connection can change their state.
    deliverReads();
  }
  // Writing comes last and only if the steps above left the descriptor open.
  if (descriptor >= 0 && (events & POLLOUT) != 0) writeReady();
}
