// The network properties: the socket time-out, the default interface and the adapters'
// addresses, datagram broadcasts, and the proxy and header settings that only the scripts
// handling URL messages read.
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <stdlib.h>

#include <string>

#include "engine/app/app.h"
#include "engine/commands/exec_network.h"
#include "engine/net/net.h"
#include "engine/properties/properties.h"

namespace {

enum : uint16_t { kErrorBadNetworkInterface = 742 };

// Held for the life of the process (plain pointers: nothing is released after the
// foundation has finished).
QdStringRef gFtpProxyHost = nullptr;
// Counts only while the host text is not empty: GetFtpProxy appends it then, and otherwise answers
// the empty host alone.
uint16_t gFtpProxyPort = 0;
QdStringRef gHttpProxy = nullptr;
QdStringRef gHttpHeaders = nullptr;

// Takes over the caller's reference to value and does not retain it, so a caller passes a fresh
// string or retains its own first. The old string is released here, and a stored null is allowed.
void Replace(QdStringRef *stored, QdStringRef value) {
  if (*stored != nullptr) QdValueRelease(*stored);
  *stored = value;
}

// Answers a new reference that the caller owns. A failed conversion clears the error and yields a
// retained empty string, so getters always have a string to hand out.
QdStringRef Native(const std::string &text) {
  QdStringRef string = nullptr;
  if (!QdStringCreateWithNativeChars(text.data(), static_cast<uint32_t>(text.size()), &string)) {
    QdErrorReset();
    return static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
  }
  return string;
}

// The byte count is kept, so zero bytes inside the text survive. A failed conversion reads as
// empty text, which the setters below then treat like an empty value.
std::string NativeText(QdStringRef string) {
  char *chars = nullptr;
  uint32_t count = 0;
  if (!QdStringConvertToNative(string, &chars, &count)) {
    QdErrorReset();
    return std::string();
  }
  std::string text(chars, count);
  QdMemoryDeallocate(chars);
  return text;
}

// A setting that was never stored is null and reads as empty. The retain gives the reader its own
// reference, which stays good after Replace releases the stored one.
QdStringRef Copy(QdStringRef stored) {
  return static_cast<QdStringRef>(QdValueRetain(stored != nullptr ? stored : kQdEmptyString));
}

void GetTimeout(QdExecContext *ctx, void *, void *r_value) {
  *static_cast<double *>(r_value) = gSocketTimeoutInterval * 1000.0;
}
void SetTimeout(QdExecContext *ctx, void *, const void *value) {
  const double milliseconds = *static_cast<const double *>(value);
  // Scripts use milliseconds, the global holds seconds: 250 becomes 0.25. Anything below 1, zero
  // and negatives included, becomes one millisecond.
  gSocketTimeoutInterval = milliseconds < 1 ? 0.001 : milliseconds / 1000.0;
}

void GetInterface(QdExecContext *ctx, void *, void *r_value) {
  *static_cast<QdStringRef *>(r_value) = Native(gDefaultNetworkInterface);
}
void SetInterface(QdExecContext *ctx, void *, const void *value) {
  const std::string text = NativeText(*static_cast<const QdStringRef *>(value));
  // One dotted address and nothing else: the text is bound to as it stands.
  if (!text.empty() && !QdSocketIsDottedAddress(text)) {
    // The interface set before stays in force; empty text passes the test above and clears it.
    ctx->throwError(kErrorBadNetworkInterface);
    return;
  }
  gDefaultNetworkInterface = text;
}

void GetCertificates(QdExecContext *ctx, void *, void *r_value) {
  *static_cast<QdStringRef *>(r_value) = Native(gSslCertificates);
}
void SetCertificates(QdExecContext *ctx, void *, const void *value) {
  // Stored as a C string: the text ends at its first zero byte.
  const std::string text = NativeText(*static_cast<const QdStringRef *>(value));
  gSslCertificates = text.substr(0, text.find('\0'));
}

void GetInterfaces(QdExecContext *ctx, void *, void *r_value) {
  std::string lines;
  ifaddrs *list = nullptr;
  // On failure the list stays empty and the property reads as empty, with no error raised.
  if (getifaddrs(&list) == 0) {
    for (ifaddrs *entry = list; entry != nullptr; entry = entry->ifa_next) {
      // An entry can come without an address, so the null test must precede the family test.
      // Keeping only AF_INET is what makes the cast to sockaddr_in below valid.
      if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
      std::string text;
      QdSocketAddressToHostName(*reinterpret_cast<const sockaddr_in *>(entry->ifa_addr), false,
                                &text);
      // The separator goes before each later address, so the text has no trailing line break.
      if (!lines.empty()) lines += "\n";
      lines += text;
    }
    freeifaddrs(list);
  }
  *static_cast<QdStringRef *>(r_value) = Native(lines);
}

void GetBroadcasts(QdExecContext *ctx, void *, void *r_value) {
  *static_cast<bool *>(r_value) = gAllowDatagramBroadcasts;
}
void SetBroadcasts(QdExecContext *ctx, void *, const void *value) {
  gAllowDatagramBroadcasts = *static_cast<const bool *>(value);
}

void GetFtpProxy(QdExecContext *ctx, void *, void *r_value) {
  if (gFtpProxyHost == nullptr || QdStringIsEmpty(gFtpProxyHost)) {
    *static_cast<QdStringRef *>(r_value) = Copy(gFtpProxyHost);
    return;
  }
  *static_cast<QdStringRef *>(r_value) =
      Native(NativeText(gFtpProxyHost) + ":" + std::to_string(gFtpProxyPort));
}
void SetFtpProxy(QdExecContext *ctx, void *, const void *value) {
  const std::string text = NativeText(*static_cast<const QdStringRef *>(value));
  // The first colon splits host from port: "host:8080" stores "host" and 8080, "host" alone resets
  // the port to 80, and "host:" keeps the earlier port.
  const size_t colon = text.find(':');
  Replace(&gFtpProxyHost, Native(text.substr(0, colon)));
  if (colon == std::string::npos) {
    gFtpProxyPort = 80;
    return;
  }
  const std::string port = text.substr(colon + 1);
  char *end = nullptr;
  // With no digits strtol leaves end at the start, so an empty port needs its own test below.
  // "80x" stops at the x and is refused.
  const long number = strtol(port.c_str(), &end, 10);
  // A port that is no integer up to 65535 leaves the one set before.
  if (!port.empty() && *end == '\0' && number >= 0 && number <= 65535)
    gFtpProxyPort = static_cast<uint16_t>(number);
}

// The variable's address is a template argument, so each setting gets its own plain function that
// fits the worker table.
template <QdStringRef *kStored>
void GetStored(QdExecContext *ctx, void *, void *r_value) {
  *static_cast<QdStringRef *>(r_value) = Copy(*kStored);
}
template <QdStringRef *kStored>
void SetStored(QdExecContext *ctx, void *, const void *value) {
  // Retained before Replace releases the old string, so setting a property to the very string it
  // holds does not free it.
  Replace(kStored,
          static_cast<QdStringRef>(QdValueRetain(*static_cast<const QdStringRef *>(value))));
}

void GetUrlResponse(QdExecContext *ctx, void *, void *r_value) {
  QdStringRef text = nullptr;
  QdValueRef value = gUrlResult != nullptr ? gUrlResult->getValueRef() : nullptr;
  if (value == nullptr || !ctx->convertToString(value, &text))
    text = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
  *static_cast<QdStringRef *>(r_value) = text;
}

}  // namespace

void QdExecNetworkPropertiesInstall() {
  // The system's proxy setting is the start value.
  const char *proxy = getenv("http_proxy");
  // The upper-case name is tried only when the lower-case one is unset; one set to empty text
  // still wins.
  if (proxy == nullptr) proxy = getenv("HTTP_PROXY");
  // Running the install again overwrites a proxy that a script has set.
  Replace(&gHttpProxy, Native(proxy != nullptr ? proxy : ""));
  const QdGlobalPropertyWorkers rows[] = {
      {kQdPropertyIdSockettimeoutinterval, GetTimeout, SetTimeout},
      {kQdPropertyIdDefaultnetworkinterface, GetInterface, SetInterface},
      {kQdPropertyIdNetworkinterfaces, GetInterfaces, nullptr},
      {kQdPropertyIdSslcertificates, GetCertificates, SetCertificates},
      {kQdPropertyIdAllowdatagrambroadcasts, GetBroadcasts, SetBroadcasts},
      {kQdPropertyIdFtpproxy, GetFtpProxy, SetFtpProxy},
      {kQdPropertyIdHttpproxy, GetStored<&gHttpProxy>, SetStored<&gHttpProxy>},
      {kQdPropertyIdHttpheaders, GetStored<&gHttpHeaders>, SetStored<&gHttpHeaders>},
      {kQdPropertyIdUrlresponse, GetUrlResponse, nullptr},
  };
  QdGlobalPropertyInstallWorkers(rows);
}
