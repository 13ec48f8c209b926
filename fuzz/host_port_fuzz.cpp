// Feeds arbitrary text to the parsers of socket names: host and port, the address with its
// "|" part, and the dotted-address test. A port accepted is a whole number of 0-65535, the host
// is the text before the first ":", and the pieces of an address join back into its text.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>
#include <string_view>

#include "engine/net/host_port.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t count) {
  if (count > 4096) return 0;
  const std::string_view text(reinterpret_cast<const char *>(bytes), count);
  std::string host;
  int32_t port = 0;
  const char *error = nullptr;
  const size_t colon = text.find(':');
  if (QdSocketSplitHostPort(text, &host, &port, &error)) {
    if (error != nullptr) abort();
    if (host != text.substr(0, colon)) abort();
    if (colon == std::string_view::npos ? port != kQdSocketNoPort : port < 0 || port > 65535)
      abort();
  } else if (error == nullptr || colon == std::string_view::npos) {
    abort();
  }

  std::string address_host, address_port, rest;
  QdSocketSplitAddress(text, &address_host, &address_port, &rest);
  const size_t bar = text.find('|');
  std::string joined = address_host;
  if (text.substr(0, bar).find(':') != std::string_view::npos) joined += ":" + address_port;
  if (bar != std::string_view::npos) joined += "|" + rest;
  if (joined != text) abort();
  if (QdSocketAddressHost(text) != address_host) abort();

  if (QdSocketIsDottedAddress(text)) {
    // Four numbers of 0-255, three dots between them, and nothing else.
    int dots = 0;
    for (char c : text) {
      if (c == '.')
        ++dots;
      else if (c < '0' || c > '9')
        abort();
    }
    if (dots != 3 || count > 15) abort();
  }
  return 0;
}
