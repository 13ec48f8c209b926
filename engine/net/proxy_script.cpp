// The PAC runner: each query runs the text in the system layer's sandbox, a child process with
// a bare duktape heap under time and memory limits, which sees only the two host functions.
#include "engine/net/proxy_script.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>

#include <vector>

#include "platform/linux-system/linux_system.h"

namespace {

// Script side of QdProxyDnsResolve: any argument count but one answers false, just as a name that
// does not resolve does.
bool DnsResolve(void *, const std::vector<std::string> &arguments, std::string *r_result) {
  return arguments.size() == 1 && QdProxyDnsResolve(arguments[0], r_result);
}

bool MyIpAddress(void *, const std::vector<std::string> &arguments, std::string *r_result) {
  // Arguments are refused, but a machine with no usable interface is no failure: the script then
  // gets an empty string and the call still answers true.
  if (!arguments.empty()) return false;
  *r_result = QdProxyMyIpAddress();
  return true;
}

}  // namespace

bool QdProxyScriptFind(const std::string &pac, const std::string &url, const std::string &host,
                       const QdProxyScriptBudget &budget, std::string *r_answer) {
  const std::vector<QdScriptHostBinding> functions = {{"__dnsResolve", DnsResolve, nullptr},
                                                      {"__myIpAddress", MyIpAddress, nullptr}};
  QdScriptLimits limits;
  limits.seconds = budget.seconds;
  limits.memory_bytes = budget.memoryBytes;
  // The answer lands in a local first, so r_answer keeps its old value when the run fails.
  std::string answer;
  if (!QdScriptRunSandboxed({pac}, "__FindProxyForURL", {url, host}, functions, limits, &answer))
    return false;
  *r_answer = answer;
  return true;
}

bool QdProxyDnsResolve(const std::string &host, std::string *r_address) {
  // Without a colon find gives npos and substr keeps the whole text. "proxy:8080" becomes "proxy",
  // while "::1" becomes empty and is refused below.
  const std::string name = host.substr(0, host.find(':'));
  if (name.empty()) return false;
  addrinfo hints{};
  // Asking for IPv4 alone is what makes the cast of ai_addr to sockaddr_in below valid.
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo *list = nullptr;
  if (getaddrinfo(name.c_str(), nullptr, &hints, &list) != 0 || list == nullptr) return false;
  char text[INET_ADDRSTRLEN] = {};
  // The address belongs to the list, so it is turned into text before freeaddrinfo.
  const bool ok =
      inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in *>(list->ai_addr)->sin_addr, text,
                sizeof text) != nullptr;
  freeaddrinfo(list);
  if (ok) r_address->assign(text);
  return ok;
}

std::string QdProxyMyIpAddress() {
  ifaddrs *list = nullptr;
  if (getifaddrs(&list) != 0) return std::string();
  std::string address;
  for (ifaddrs *entry = list; entry != nullptr && address.empty(); entry = entry->ifa_next) {
    // An interface without an address has a null ifa_addr, so that test must come before the
    // family is read.
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
    if ((entry->ifa_flags & IFF_UP) == 0 || (entry->ifa_flags & IFF_LOOPBACK) != 0) continue;
    char text[INET_ADDRSTRLEN] = {};
    if (inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in *>(entry->ifa_addr)->sin_addr,
                  text, sizeof text) != nullptr)
      address = text;
  }
  freeifaddrs(list);
  return address;
}
