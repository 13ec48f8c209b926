// Splitting the texts that name sockets and hosts: a host (a name or a dotted address),
// optionally ":" and a port (a number or a service name), optionally "|" and any text that
// only keeps two sockets to one place apart.
#pragma once

#include <stdint.h>

#include <string>
#include <string_view>

// No port was given.
constexpr int32_t kQdSocketNoPort = -1;

// Splits at the first ":"; the port is a number from 0 to 65535 or a service name. An empty
// host is ""; a missing port is kQdSocketNoPort. On failure the error is "not a valid port".
bool QdSocketSplitHostPort(std::string_view text, std::string *r_host, int32_t *r_port,
                           const char **r_error);
// The same, with a failure's text put into "the result".
bool QdSocketParseHostPort(std::string_view text, std::string *r_host, int32_t *r_port);
// Host, port text and rest: the rest follows the first "|"; a ":" after the "|" is no port.
void QdSocketSplitAddress(std::string_view text, std::string *r_host, std::string *r_port,
                          std::string *r_rest);
// The host part alone.
std::string QdSocketAddressHost(std::string_view text);
// True for exactly one dotted IPv4 address: four decimal numbers of 0-255 and nothing else.
bool QdSocketIsDottedAddress(std::string_view text);
