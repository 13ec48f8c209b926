// Name resolution: host names to IPv4 addresses and back. The system resolver can take long,
// so every look-up runs on a worker thread and completes on the engine thread through the
// cross-thread notification queue; a blocking caller keeps the wait loop turning meanwhile.
#pragma once

#include <netinet/in.h>

#include <string>
#include <vector>

#include "engine/net/worker_threads.h"

// Called on the engine thread for each address in the system's order until it answers false;
// on failure once with ok false, last true and no address.
typedef bool (*QdHostResolvedCallback)(void *context, bool ok, bool last,
                                       const sockaddr_in *address);

// Forward look-up of the host on a worker thread. With block the call waits in event-loop
// steps that dispatch no script events and answers whether the look-up succeeded; without,
// it answers at once whether the look-up started.
bool QdSocketResolveHost(const std::string &host, bool block, QdHostResolvedCallback callback,
                         void *context);
// The first IPv4 address of the host with the port filled in; false for an empty host, a
// missing port or a failed look-up.
bool QdSocketResolveHostPort(const std::string &host, int32_t port, sockaddr_in *r_address);
// Splits the name (before any "|") into host and port, port 80 when none, and resolves it
// synchronously. A parse failure leaves its text in "the result".
bool QdSocketParseAddress(const std::string &name, sockaddr_in *r_address);
bool QdSocketResolveAddress(const std::string &name, sockaddr_in *r_address);
// Every IPv4 address of the host in dotted form, synchronously.
bool QdSocketResolveAllAddresses(const std::string &host, std::vector<std::string> *r_addresses);
// The dotted form at once, or with reverse the host name from a look-up on a worker thread.
bool QdSocketAddressToHostName(const sockaddr_in &address, bool reverse, std::string *r_text);
