// The seam between a socket's descriptor and its read and write queues. Plain sockets move
// bytes with recv and send; a secure layer installs a transport that moves them through its
// own connection and reports "try again" when it waits for the other direction.
#pragma once

#include <stddef.h>
#include <sys/types.h>

#include <memory>
#include <string>

class QdSocket;

class QdSocketTransport {
 public:
  virtual ~QdSocketTransport() = default;
  // As recv and send: a count, 0 at the end of the stream, -1 with errno set on failure
  // (EAGAIN when the layer must wait for readiness, in either direction).
  virtual ssize_t receive(QdSocket &socket, void *bytes, size_t size) = 0;
  virtual ssize_t send(QdSocket &socket, const void *bytes, size_t size) = 0;
  // Bytes the layer holds that the descriptor no longer shows as readable.
  virtual bool hasBufferedBytes() const { return false; }
  // The text of the layer's last failure, for "socketError".
  virtual std::string copyErrorText() const { return std::string(); }
  // Called before the descriptor closes.
  virtual void shutdown(QdSocket &socket) {}
  // The poll events of a connected socket, given those its queues want: a layer that waits
  // for the other direction asks for it instead.
  virtual short adjustEvents(short events) const { return events; }
};

// Makes the secure transport of a socket whose traffic goes through TLS (the security layer
// installs it); null until one is installed, and then secure sockets fail rather than send in
// the clear.
typedef std::unique_ptr<QdSocketTransport> (*QdSocketSecureTransportFactory)(QdSocket &socket);
extern QdSocketSecureTransportFactory gSocketSecureTransportFactory;
