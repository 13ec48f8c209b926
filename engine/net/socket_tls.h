// TLS on a socket: the client side of a connection through the security module, installed as
// the socket's transport. The handshake starts with the first read or write once the socket is
// connected and goes on at each readiness event; failures become the socket's own error text.
#pragma once

#include <memory>

#include "engine/net/socket_transport.h"

// Makes the TLS transport of a secure socket; installed by QdNetInitialize.
std::unique_ptr<QdSocketTransport> QdSocketCreateTlsTransport(QdSocket &socket);

// The host a socket's certificate is checked against: the host asked for when there is one,
// else the socket's name up to its first ":" (or, without one, its first "|").
std::string QdSocketTlsHost(const QdSocket &socket);
