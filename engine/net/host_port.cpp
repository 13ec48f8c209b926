// Host and port texts: parsing is pure so it can be tested without a network.
#include "engine/net/host_port.h"

#include <math.h>
#include <stdlib.h>

#include "engine/net/service_table.h"
#include "engine/script/script.h"

namespace {

// The port text as a number, when it is one at all.
bool ParseNumber(const std::string &text, double *r_number) {
  if (text.empty()) return false;
  char *end = nullptr;
  *r_number = strtod(text.c_str(), &end);
  // All of the text: a NUL inside it ends the C string before the text does.
  return end == text.c_str() + text.size();
}

}  // namespace

bool QdSocketSplitHostPort(std::string_view text, std::string *r_host, int32_t *r_port,
                           const char **r_error) {
  *r_error = nullptr;
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) {
    r_host->assign(text);
    *r_port = kQdSocketNoPort;
    return true;
  }
  const std::string port_text(text.substr(colon + 1));
  double number = 0;
  if (!ParseNumber(port_text, &number)) {
    uint16_t service = 0;
    if (!QdSocketLookupService(port_text.c_str(), &service)) {
      *r_error = "not a valid port";
      return false;
    }
    number = service;
  }
  if (!(number >= 0 && number <= 65535) || floor(number) != number) {
    *r_error = "not a valid port";
    return false;
  }
  r_host->assign(text.substr(0, colon));
  *r_port = static_cast<int32_t>(number);
  return true;
}

bool QdSocketParseHostPort(std::string_view text, std::string *r_host, int32_t *r_port) {
  const char *error = nullptr;
  if (QdSocketSplitHostPort(text, r_host, r_port, &error)) return true;
  QdResultSetCString(error);
  return false;
}

void QdSocketSplitAddress(std::string_view text, std::string *r_host, std::string *r_port,
                          std::string *r_rest) {
  const size_t bar = text.find('|');
  r_rest->assign(bar == std::string_view::npos ? std::string_view() : text.substr(bar + 1));
  const std::string_view before = text.substr(0, bar);
  const size_t colon = before.find(':');
  r_host->assign(before.substr(0, colon));
  r_port->assign(colon == std::string_view::npos ? std::string_view() : before.substr(colon + 1));
}

std::string QdSocketAddressHost(std::string_view text) {
  std::string host, port, rest;
  QdSocketSplitAddress(text, &host, &port, &rest);
  return host;
}

bool QdSocketIsDottedAddress(std::string_view text) {
  int parts = 0;
  size_t i = 0;
  while (parts < 4) {
    if (parts > 0) {
      if (i >= text.size() || text[i] != '.') return false;
      ++i;
    }
    uint32_t value = 0;
    size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 4) {
      value = value * 10 + static_cast<uint32_t>(text[i] - '0');
      ++i;
      ++digits;
    }
    if (digits == 0 || digits > 3 || value > 255) return false;
    ++parts;
  }
  return i == text.size();
}
