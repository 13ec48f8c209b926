// Networking: named sockets (stream and datagram) with their read and write queues and
// messages, host and port parsing, name resolution on worker threads, and the readiness
// layer that joins the sockets to the engine's wait loop; the security module and its ciphers.
#pragma once

#include "engine/net/host_port.h"
#include "engine/net/proxy_script.h"
#include "engine/net/resolver.h"
#include "engine/net/security_certificates.h"
#include "engine/net/security_cipher.h"
#include "engine/net/security_module.h"
#include "engine/net/security_rsa.h"
#include "engine/net/socket.h"

// Installs the poll source and the object-deletion hook; QdNetFinalize closes every socket and
// releases the security module.
void QdNetInitialize();
void QdNetFinalize();
