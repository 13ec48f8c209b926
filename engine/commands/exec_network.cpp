// Socket commands and host functions over the network library.
#include "engine/commands/exec_network.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/net/net.h"
#include "platform/linux-system/linux_system.h"

namespace {

enum : uint16_t {
  // Thrown when a datagram socket is read without naming a message.
  kErrorDatagramReadWithoutMessage = 779,
};

// The units whose reads end at a delimiter. With any other unit the count goes to the socket as a
// plain amount.
enum : uint32_t {
  kUnitItems = 9,
  kUnitLines = 10,
  kUnitWords = 16,
};

// On failure the reference comes back empty and the pending error is reset, so callers test get()
// instead of looking for an error.
QdAutoRef<QdStringRef> NativeString(const std::string &text) {
  QdAutoRef<QdStringRef> string;
  if (!QdStringCreateWithNativeChars(text.data(), static_cast<uint32_t>(text.size()), &string))
    QdErrorReset();
  return string;
}

// Gives the caller a reference of its own, to the empty string when the text cannot be made. What
// r_value held is overwritten without a release, so a caller that already put a reference there
// must release it first.
void Answer(const std::string &text, QdStringRef &r_value) {
  QdAutoRef<QdStringRef> string = NativeString(text);
  r_value = string.get() != nullptr ? string.take()
                                    : static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
}

// A null string and one that cannot be converted both give empty text, with no error left pending.
std::string NativeText(QdStringRef string) {
  char *chars = nullptr;
  uint32_t count = 0;
  if (string == nullptr || !QdStringConvertToNative(string, &chars, &count)) {
    QdErrorReset();
    return std::string();
  }
  // Copied by count, so zero bytes inside the text survive. The converted buffer belongs to this
  // function and is freed once copied.
  std::string text(chars, count);
  QdMemoryDeallocate(chars);
  return text;
}

std::string NameText(QdNameRef name) {
  return name != nullptr ? NativeText(QdNameGetString(name)) : std::string();
}

// The network check of secure mode; the mode never trusts a host in this engine.
bool NetworkAllowed(QdExecContext &ctx) {
  return ctx.ensureNetworkAllowed();
}

// The shared core of the three open commands. Permission comes first, then the name check, so a
// second open under a used name leaves the existing socket as it is and only reports in the
// result.
void OpenSocket(QdExecContext &ctx, QdNameRef name, QdNameRef local_address, QdNameRef message,
                bool datagram, bool secure, bool verify, QdNameRef verify_host) {
  if (!NetworkAllowed(ctx)) return;
  if (QdSocketFind(name) != nullptr) {
    QdResultSetCString("socket is already open");
    return;
  }
  // Cleared before the open and not after it, so that any text the open leaves in the result is
  // kept.
  QdResultClear();
  QdSocket *socket = QdSocketOpen(name, NameText(local_address), datagram, ctx.getObject(), message,
                                  secure, verify, verify_host);
  if (socket != nullptr) QdSocketListAdd(socket);
}

void Accept(QdExecContext &ctx, uint16_t port, QdNameRef message, bool datagram, bool secure,
            bool verify) {
  QdResultClear();
  // Emptied before the permission check and the listen, so a script that was denied or whose
  // listen failed finds it empty rather than holding an older value. On success it names the new
  // listener.
  ctx.setIt(kQdEmptyData);
  if (!NetworkAllowed(ctx)) return;
  QdSocket *socket = QdSocketListen(port, ctx.getObject(), message, datagram, secure, verify);
  if (socket == nullptr) return;
  QdSocketListAdd(socket);
  ctx.setIt(QdNameGetString(socket->name.get()));
}

// Count is a plain amount; until and occurrences describe a read that ends at a delimiter. Without
// a message the data goes into it; with one, it is left alone and the message goes to the socket
// along with the running object.
void ReadFromSocket(QdExecContext &ctx, QdNameRef name, uint32_t count, const char *until,
                    uint32_t occurrences, QdNameRef message) {
  QdSocket *socket = QdSocketFind(name);
  if (socket == nullptr) {
    QdResultSetCString("socket is not open");
    return;
  }
  const bool with_message = message != nullptr && !QdNameIsEmpty(message);
  // Checked before the result is cleared and before the socket is asked to read, so a refused read
  // changes neither.
  if (socket->datagram && !with_message) {
    ctx.throwError(kErrorDatagramReadWithoutMessage);
    return;
  }
  QdResultClear();
  // The holder releases the data on each way out, including the early return for a read with a
  // message.
  QdAutoRef<QdDataRef> data(socket->read(count, until, occurrences, message, ctx.getObject()));
  if (with_message) return;
  ctx.setIt(data.get() != nullptr ? static_cast<QdValueRef>(data.get()) : kQdEmptyData);
}

}  // namespace

void QdExecNetworkOpenSocketTo(QdExecContext &ctx, QdNameRef name, QdNameRef local_address,
                               QdNameRef message, QdNameRef verify_host) {
  // The three flags are datagram, secure and verify, in that order; all false means a plain stream
  // socket.
  OpenSocket(ctx, name, local_address, message, false, false, false, verify_host);
}

void QdExecNetworkOpenSecureSocketTo(QdExecContext &ctx, QdNameRef name, QdNameRef local_address,
                                     QdNameRef message, QdNameRef verify_host, bool verify) {
  OpenSocket(ctx, name, local_address, message, false, true, verify, verify_host);
}

void QdExecNetworkOpenDatagramSocketTo(QdExecContext &ctx, QdNameRef name, QdNameRef local_address,
                                       QdNameRef message, QdNameRef verify_host) {
  OpenSocket(ctx, name, local_address, message, true, false, false, verify_host);
}

void QdExecNetworkAcceptConnections(QdExecContext &ctx, uint16_t port, QdNameRef message) {
  // The flags follow the port and message as datagram, secure and verify, the same order
  // OpenSocket uses.
  Accept(ctx, port, message, false, false, false);
}

void QdExecNetworkAcceptDatagrams(QdExecContext &ctx, uint16_t port, QdNameRef message) {
  Accept(ctx, port, message, true, false, false);
}

void QdExecNetworkAcceptSecureConnections(QdExecContext &ctx, uint16_t port, QdNameRef message,
                                          bool verify) {
  // The engine has no certificate and key to serve with, and a plain listener must never pass
  // for a secure one.
  ctx.setIt(kQdEmptyData);
  // No listener is opened and the port is not touched. With it emptied as well, the outcome looks
  // like that of a failed accept.
  QdResultSetCString("not supported");
}

void QdExecNetworkReadFromSocketFor(QdExecContext &ctx, QdNameRef name, uint32_t count,
                                    uint32_t unit, QdNameRef message) {
  // Lines, items and words end at their delimiters, as many of them as were asked for.
  const char *until = unit == kUnitLines   ? "\n"
                      : unit == kUnitItems ? ","
                      : unit == kUnitWords ? " "
                                           : nullptr;
  // For delimited units the count moves to the occurrences argument: 3 lines become count 0, until
  // newline, occurrences 3. For other units it stays the count, so 3 becomes count 3 with no
  // terminator.
  if (until != nullptr)
    ReadFromSocket(ctx, name, 0, until, count, message);
  else
    ReadFromSocket(ctx, name, count, nullptr, 1, message);
}

void QdExecNetworkReadFromSocketUntil(QdExecContext &ctx, QdNameRef name, QdStringRef until,
                                      QdNameRef message) {
  // Without a terminator the read takes whatever arrives. A terminator is a C string: it
  // ends at its first zero byte.
  if (until == nullptr) {
    ReadFromSocket(ctx, name, 0, nullptr, 1, message);
    return;
  }
  // Held in a named string so that the pointer passed on stays valid for the whole call.
  const std::string text = NativeText(until);
  ReadFromSocket(ctx, name, 0, text.c_str(), 1, message);
}

void QdExecNetworkWriteToSocket(QdExecContext &ctx, QdNameRef name, QdStringRef data,
                                QdNameRef message) {
  QdSocket *socket = QdSocketFind(name);
  if (socket == nullptr) {
    QdResultSetCString("socket is not open");
    return;
  }
  QdResultClear();
  // The peer may look at files the script wrote before it said so.
  QdOsFlushWrittenFiles();
  socket->write(NativeText(data), ctx.getObject(), message);
}

void QdExecNetworkCloseSocket(QdExecContext &ctx, QdNameRef name) {
  QdSocket *socket = QdSocketFind(name);
  if (socket == nullptr) {
    QdResultSetCString("socket is not open");
    return;
  }
  socket->close();
  QdResultClear();
}

void QdExecNetworkSecure(QdExecContext &ctx, QdNameRef name, bool verify, QdNameRef host) {
  QdSocket *socket = QdSocketFind(name);
  if (socket == nullptr) {
    QdResultSetCString("socket is not open");
    return;
  }
  // A listener accepts plain connections and a datagram socket sends in the clear: neither can
  // carry TLS, so neither may pass for secure.
  if (socket->accepting || socket->datagram) {
    QdResultSetCString("not supported");
    return;
  }
  socket->makeSecure(verify, host);
  QdResultClear();
}

void QdExecNetworkEvalHostName(QdExecContext &ctx, QdStringRef &r_value) {
  char name[256] = {};
  // One byte less than the buffer is offered, so the last zero stays in place even when a long
  // name is cut off without a terminator. A failure answers an empty name.
  if (gethostname(name, sizeof name - 1) != 0) name[0] = '\0';
  Answer(name, r_value);
}

void QdExecNetworkEvalHostAddress(QdExecContext &ctx, QdNameRef name, QdStringRef &r_value) {
  QdSocket *socket = QdSocketFind(name);
  // For an unknown name the message is the function's value itself; the result is not touched and
  // no error is raised.
  Answer(socket != nullptr ? socket->getLocalAddress() : "not an open socket", r_value);
}

void QdExecNetworkEvalPeerAddress(QdExecContext &ctx, QdNameRef name, QdStringRef &r_value) {
  QdSocket *socket = QdSocketFind(name);
  Answer(socket != nullptr ? socket->getPeerAddress() : "not an open socket", r_value);
}

void QdExecNetworkEvalHostAddressToName(QdExecContext &ctx, QdStringRef address,
                                        QdStringRef &r_value) {
  // Set before the first check so that each early return hands back a valid empty string.
  r_value = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
  // The check comes before any look-up, so a denied script sends nothing to the resolver.
  if (!NetworkAllowed(ctx)) return;
  sockaddr_in resolved{};
  std::string name;
  // Two steps, either of which can fail: the host part is resolved to an address, then that
  // address is looked up for its name. The port plays no part and is given as 0.
  if (!QdSocketResolveHostPort(QdSocketAddressHost(NativeText(address)), 0, &resolved) ||
      !QdSocketAddressToHostName(resolved, true, &name)) {
    QdResultSetCString("invalid host address");
    return;
  }
  QdResultClear();
  // Drops the empty string placed above, since Answer overwrites r_value without releasing it.
  QdValueRelease(r_value);
  Answer(name, r_value);
}

namespace {

// A look-up for hostNameToAddress with a message: who hears it and what it asked.
struct AddressRequest {
  // A handle and not a plain pointer, because the object may be destroyed while the look-up runs.
  QdObjectHandle owner;
  // The text as the script gave it, not just its host part; it returns as the message's first
  // argument, so a handler can tell which request was answered.
  std::string text;
  QdAutoRef<QdNameRef> message;
  // Grows by one line with each address that arrives.
  std::string addresses;
};

// Called once for each address, and returns true to be called again. On the last address or a
// failure it sends the message, deletes the request and returns false; the context is gone then,
// so no further call may follow.
bool CollectForMessage(void *context, bool ok, bool last, const sockaddr_in *address) {
  auto *request = static_cast<AddressRequest *>(context);
  if (ok) {
    std::string text;
    QdSocketAddressToHostName(*address, false, &text);
    if (!request->addresses.empty()) request->addresses += "\n";
    request->addresses += text;
  }
  // A failure ends the look-up too, and the message still goes out with the addresses gathered so
  // far, or an empty list.
  if (!last && ok) return true;
  if (QdObject *object = request->owner.get()) {
    QdAutoRef<QdStringRef> argument = NativeString(request->text);
    QdAutoRef<QdStringRef> list = NativeString(request->addresses);
    if (gScreen != nullptr)
      gScreen->delayMessage(object, request->message.get(), argument.get(), list.get());
  }
  // Freed even when the owner is gone or there is no screen to send through, since the callback
  // owns the request once the look-up has started.
  delete request;
  return false;
}

}  // namespace

void QdExecNetworkEvalHostNameToAddress(QdExecContext &ctx, QdStringRef host, QdNameRef message,
                                        QdStringRef &r_value) {
  r_value = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
  if (!NetworkAllowed(ctx)) return;
  const std::string text = NativeText(host);
  const std::string host_part = QdSocketAddressHost(text);
  // Without a message the look-up finishes within this call and the addresses are the value. With
  // one, the value stays empty and CollectForMessage delivers the addresses later.
  if (message == nullptr || QdNameIsEmpty(message)) {
    std::vector<std::string> addresses;
    if (host_part.empty() || !QdSocketResolveAllAddresses(host_part, &addresses)) {
      QdResultSetCString("invalid host address");
      return;
    }
    std::string lines;
    // The newline goes between addresses only, so the list neither starts nor ends with one.
    for (const std::string &address : addresses) lines += (lines.empty() ? "" : "\n") + address;
    QdResultClear();
    QdValueRelease(r_value);
    Answer(lines, r_value);
    return;
  }
  auto *request = new AddressRequest{ctx.getObject(), text, QdAutoRef<QdNameRef>::Retained(message),
                                     std::string()};
  // Once this call succeeds the request belongs to CollectForMessage and must not be used here
  // again. The delete below relies on a failed start not having run the callback.
  if (host_part.empty() || !QdSocketResolveHost(host_part, false, CollectForMessage, request)) {
    delete request;
    QdResultSetCString("invalid host address");
    return;
  }
  QdResultClear();
}

void QdExecNetworkEvalOpenSockets(QdExecContext &ctx, QdStringRef &r_value) {
  // Done before the list is walked, so that what the check changes already shows in this answer.
  QdSocketsCheckTimeouts();
  std::string lines;
  for (const QdSocket *socket : gSockets) {
    // A socket can still be in the list while it is closing; it no longer counts as open.
    if (socket->closing) continue;
    if (!lines.empty()) lines += "\n";
    lines += QdSocketNameText(socket->name.get());
  }
  Answer(lines, r_value);
}

void QdExecNetworkEvalDnsservers(QdExecContext &ctx, QdStringRef &r_value) {
  // Unlike the host look-ups, this one answers null together with an error status when it is
  // denied or fails, not an empty string.
  r_value = nullptr;
  if (!NetworkAllowed(ctx)) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  QdAutoRef<QdListRef> servers;
  if (!QdOsListDnsServers(&servers) || !QdListCopyAsString(servers, &r_value)) {
    QdErrorReset();
    ctx.setStatus(kQdExecStatusError);
  }
}

namespace {

// Sends the message to the running object as part of the running one (the target stays), and
// answers what its handler left in the result, as text.
void AskHandler(QdExecContext &ctx, QdNameRef message, QdStringRef parameter,
                QdStringRef &r_value) {
  r_value = nullptr;
  QdObject *object = ctx.getObject();
  if (object == nullptr) {
    // With no running object there is nobody to ask, which counts as an empty answer and not as an
    // error.
    r_value = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
    return;
  }
  QdParameter argument;
  if (parameter != nullptr) argument.setValue(parameter);
  // Without this, a handler that sets no result would seem to answer with whatever an earlier
  // command left there.
  QdResultClear();
  // The result is what the handler left, so the send must not empty it.
  if (object->message(message, parameter != nullptr ? &argument : nullptr, false, true) ==
      kQdExecStatusError) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  QdValueRef answer = gResult != nullptr ? gResult->getValueRef() : nullptr;
  // The result may hold a value of another type, so it is converted; a missing result reads as
  // empty, and a failed conversion is an error.
  if (!ctx.convertToString(answer != nullptr ? answer : kQdEmptyString, &r_value))
    ctx.setStatus(kQdExecStatusError);
}

}  // namespace

void QdExecNetworkEvalCachedurls(QdExecContext &ctx, QdStringRef &r_value) {
  AskHandler(ctx, gNameGetCachedURLs, nullptr, r_value);
}

void QdExecNetworkEvalUrlstatus(QdExecContext &ctx, QdStringRef url, QdStringRef &r_value) {
  AskHandler(ctx, gNameGetURLStatus, url, r_value);
}

namespace {

// The PAC text kept by the last three-argument httpProxyForURL; empty when there is none.
std::string gProxyScript;

// Runs the kept script for this url and host. With no script kept, or when the run fails, the
// answer is empty.
void AnswerProxy(QdStringRef url, QdStringRef host, QdStringRef &r_value) {
  std::string answer;
  if (!gProxyScript.empty() && !QdProxyScriptFind(gProxyScript, NativeText(url), NativeText(host),
                                                  QdProxyScriptBudget(), &answer))
    answer.clear();
  Answer(answer, r_value);
}

}  // namespace

void QdExecNetworkEvalHttpProxyForUrl(QdExecContext &ctx, QdStringRef url, QdStringRef host,
                                      QdStringRef script, QdStringRef &r_value) {
  // Forgotten before anything is checked, so after a denied call or a script that does not run, no
  // older script stays in use.
  gProxyScript.clear();
  if (!NetworkAllowed(ctx)) return;
  const std::string text = NativeText(script);
  std::string answer;
  // A text that does not run, or runs out of its budget, is not kept.
  if (!text.empty() &&
      QdProxyScriptFind(text, NativeText(url), NativeText(host), QdProxyScriptBudget(), &answer))
    gProxyScript = text;
  Answer(answer, r_value);
}

void QdExecNetworkCallFindProxyForUrl(QdExecContext &ctx, QdStringRef url, QdStringRef host,
                                      QdStringRef &r_value) {
  if (!NetworkAllowed(ctx)) return;
  // Depends on an earlier httpProxyForURL call having kept a script; this call neither replaces
  // nor clears it.
  AnswerProxy(url, host, r_value);
}
