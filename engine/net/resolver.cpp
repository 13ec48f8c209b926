// Look-ups on worker threads. A worker touches only its own record and the system resolver;
// the record reaches the engine thread again through QdNotifyPush, where the callbacks run.
#include "engine/net/resolver.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <string.h>

#include <atomic>
#include <new>

#include "engine/app/app.h"
#include "engine/net/host_port.h"

namespace {

// A look-up in either direction. A blocking record is freed by its waiter, another by its
// completion.
struct Lookup {
  bool reverse = false;
  bool block = false;
  std::string host;
  sockaddr_in address{};
  // Filled by the worker.
  bool ok = false;
  std::vector<sockaddr_in> results;
  char name[NI_MAXHOST] = {};
  // Set on the engine thread when the completion ran; the worker sets it itself when the
  // engine thread can no longer be reached.
  std::atomic<bool> done{false};
  QdHostResolvedCallback callback = nullptr;
  void *context = nullptr;
};

void CompleteLookup(void *user_data, bool cancelled) {
  auto *lookup = static_cast<Lookup *>(user_data);
  if (cancelled) lookup->ok = false;
  if (!lookup->reverse && lookup->callback != nullptr) {
    if (!lookup->ok || lookup->results.empty()) {
      lookup->callback(lookup->context, false, true, nullptr);
    } else {
      for (size_t i = 0; i < lookup->results.size(); ++i) {
        const bool last = i + 1 == lookup->results.size();
        if (!lookup->callback(lookup->context, true, last, &lookup->results[i])) break;
      }
    }
  }
  if (lookup->block)
    lookup->done = true;
  else
    delete lookup;
}

void RunLookup(void *argument) {
  auto *lookup = static_cast<Lookup *>(argument);
  if (lookup->reverse) {
    lookup->ok = getnameinfo(reinterpret_cast<const sockaddr *>(&lookup->address),
                             sizeof lookup->address, lookup->name, sizeof lookup->name, nullptr,
                             0, 0) == 0;
  } else {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *list = nullptr;
    lookup->ok = getaddrinfo(lookup->host.c_str(), nullptr, &hints, &list) == 0;
    for (addrinfo *entry = list; entry != nullptr; entry = entry->ai_next) {
      if (entry->ai_family == AF_INET && entry->ai_addrlen >= sizeof(sockaddr_in))
        lookup->results.push_back(*reinterpret_cast<const sockaddr_in *>(entry->ai_addr));
    }
    if (list != nullptr) freeaddrinfo(list);
  }
  const bool block = lookup->block;
  if (!QdNotifyPush(CompleteLookup, lookup, false, false, true)) {
    // The engine is shutting down: a waiter still looks at its record, else nobody does.
    lookup->ok = false;
    if (block)
      lookup->done = true;
    else
      delete lookup;
  }
}

// Starts the look-up; a blocking one is waited for in event-loop steps and then freed, its
// host name (of a reverse look-up) copied out first.
bool StartLookup(Lookup *lookup, std::string *r_name = nullptr) {
  const bool block = lookup->block;
  if (!QdThreadRun(RunLookup, lookup)) {
    delete lookup;
    return false;
  }
  if (!block) return true;
  while (!lookup->done) {
    if (gScreen != nullptr) {
      gScreen->wait(0.25, false, true);
    } else {
      QdOsPoll(0.25);
      QdNotifyDispatch(false);
    }
  }
  const bool ok = lookup->ok;
  if (ok && r_name != nullptr) r_name->assign(lookup->name);
  delete lookup;
  return ok;
}

bool CopyFirstAddress(void *context, bool ok, bool last, const sockaddr_in *address) {
  if (ok) *static_cast<sockaddr_in *>(context) = *address;
  return false;
}

bool CollectAddress(void *context, bool ok, bool last, const sockaddr_in *address) {
  if (!ok) return false;
  std::string text;
  QdSocketAddressToHostName(*address, false, &text);
  static_cast<std::vector<std::string> *>(context)->push_back(text);
  return true;
}

}  // namespace

bool QdSocketResolveHost(const std::string &host, bool block, QdHostResolvedCallback callback,
                         void *context) {
  auto *lookup = new (std::nothrow) Lookup;
  if (lookup == nullptr) return false;
  lookup->host = host;
  lookup->block = block;
  lookup->callback = callback;
  lookup->context = context;
  return StartLookup(lookup);
}

bool QdSocketResolveHostPort(const std::string &host, int32_t port, sockaddr_in *r_address) {
  if (host.empty() || port == kQdSocketNoPort) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // A dotted address needs no worker.
  if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) {
    address.sin_addr.s_addr = INADDR_NONE;
    if (!QdSocketResolveHost(host, true, CopyFirstAddress, &address)) return false;
    if (address.sin_family != AF_INET) return false;
  }
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  *r_address = address;
  return true;
}

bool QdSocketParseAddress(const std::string &name, sockaddr_in *r_address) {
  std::string host;
  int32_t port = kQdSocketNoPort;
  if (!QdSocketParseHostPort(std::string_view(name).substr(0, name.find('|')), &host, &port))
    return false;
  if (port == kQdSocketNoPort) port = 80;
  return QdSocketResolveHostPort(host, port, r_address);
}

bool QdSocketResolveAddress(const std::string &name, sockaddr_in *r_address) {
  return QdSocketParseAddress(name, r_address);
}

bool QdSocketResolveAllAddresses(const std::string &host, std::vector<std::string> *r_addresses) {
  r_addresses->clear();
  in_addr numeric;
  if (inet_pton(AF_INET, host.c_str(), &numeric) == 1) {
    r_addresses->push_back(host);
    return true;
  }
  return QdSocketResolveHost(host, true, CollectAddress, r_addresses) && !r_addresses->empty();
}

bool QdSocketAddressToHostName(const sockaddr_in &address, bool reverse, std::string *r_text) {
  if (!reverse) {
    char text[INET_ADDRSTRLEN];
    if (inet_ntop(AF_INET, &address.sin_addr, text, sizeof text) == nullptr) return false;
    r_text->assign(text);
    return true;
  }
  auto *lookup = new (std::nothrow) Lookup;
  if (lookup == nullptr) return false;
  lookup->reverse = true;
  lookup->block = true;
  lookup->address = address;
  return StartLookup(lookup, r_text);
}
