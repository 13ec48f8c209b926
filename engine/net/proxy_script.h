// Proxy auto-configuration: a PAC text (JavaScript, usually downloaded) decides per URL which
// proxy to use. Each query runs the text in a fresh child process with a bare JavaScript
// engine (duktape) that has only the two host functions "__dnsResolve" and "__myIpAddress",
// under a time and memory budget, and calls its "__FindProxyForURL"; so a hostile or broken
// text can neither reach the engine nor hang it.
#pragma once

#include <string>

struct QdProxyScriptBudget {
  double seconds = 2.0;
  size_t memoryBytes = size_t(64) << 20;
};

// Runs the PAC text and calls "__FindProxyForURL" (url, host); the answer in r_answer. False
// when the text does not run, the function is missing or fails, or the budget runs out.
bool QdProxyScriptFind(const std::string &pac, const std::string &url, const std::string &host,
                       const QdProxyScriptBudget &budget, std::string *r_answer);

// The host functions as the child runs them: the first IPv4 address of the host (the text
// before any ":"), false when it does not resolve; the first address of an interface that is
// up and no loopback, empty when there is none.
bool QdProxyDnsResolve(const std::string &host, std::string *r_address);
std::string QdProxyMyIpAddress();
