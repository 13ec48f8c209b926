// The execution level of the socket vocabulary: open, accept, read, write, close and secure
// on named sockets, the host and address functions, the list of open sockets and the network
// properties. Each routine checks the socket list and the secure mode's network check and
// reports in the result, in "it" or by an execution error.
#pragma once

#include <stdint.h>

#include "engine/script/script.h"

void QdExecNetworkOpenSocketTo(QdExecContext &ctx, QdNameRef name, QdNameRef local_address,
                               QdNameRef message, QdNameRef verify_host);
void QdExecNetworkOpenSecureSocketTo(QdExecContext &ctx, QdNameRef name, QdNameRef local_address,
                                     QdNameRef message, QdNameRef verify_host, bool verify);
void QdExecNetworkOpenDatagramSocketTo(QdExecContext &ctx, QdNameRef name,
                                       QdNameRef local_address, QdNameRef message,
                                       QdNameRef verify_host);
void QdExecNetworkAcceptConnections(QdExecContext &ctx, uint16_t port, QdNameRef message);
void QdExecNetworkAcceptDatagrams(QdExecContext &ctx, uint16_t port, QdNameRef message);
void QdExecNetworkAcceptSecureConnections(QdExecContext &ctx, uint16_t port, QdNameRef message,
                                          bool verify);
// The unit is the read command's unit number (lines 10, items 9, words 16, ...).
void QdExecNetworkReadFromSocketFor(QdExecContext &ctx, QdNameRef name, uint32_t count,
                                    uint32_t unit, QdNameRef message);
void QdExecNetworkReadFromSocketUntil(QdExecContext &ctx, QdNameRef name, QdStringRef until,
                                      QdNameRef message);
void QdExecNetworkWriteToSocket(QdExecContext &ctx, QdNameRef name, QdStringRef data,
                                QdNameRef message);
void QdExecNetworkCloseSocket(QdExecContext &ctx, QdNameRef name);
void QdExecNetworkSecure(QdExecContext &ctx, QdNameRef name, bool verify, QdNameRef host);

// Functions; each answers a new reference.
void QdExecNetworkEvalHostName(QdExecContext &ctx, QdStringRef &r_value);
void QdExecNetworkEvalHostAddress(QdExecContext &ctx, QdNameRef name, QdStringRef &r_value);
void QdExecNetworkEvalPeerAddress(QdExecContext &ctx, QdNameRef name, QdStringRef &r_value);
void QdExecNetworkEvalHostAddressToName(QdExecContext &ctx, QdStringRef address,
                                        QdStringRef &r_value);
void QdExecNetworkEvalHostNameToAddress(QdExecContext &ctx, QdStringRef host, QdNameRef message,
                                        QdStringRef &r_value);
void QdExecNetworkEvalOpenSockets(QdExecContext &ctx, QdStringRef &r_value);
// The system's name servers, one per line, when the network may be used.
void QdExecNetworkEvalDnsservers(QdExecContext &ctx, QdStringRef &r_value);
// The answers of the scripts' own "getCachedURLs" and "getURLStatus" handlers, as text.
void QdExecNetworkEvalCachedurls(QdExecContext &ctx, QdStringRef &r_value);
void QdExecNetworkEvalUrlstatus(QdExecContext &ctx, QdStringRef url, QdStringRef &r_value);
// httpProxyForURL with a PAC text (kept for later queries; empty forgets it) and without.
void QdExecNetworkEvalHttpProxyForUrl(QdExecContext &ctx, QdStringRef url, QdStringRef host,
                                      QdStringRef script, QdStringRef &r_value);
void QdExecNetworkCallFindProxyForUrl(QdExecContext &ctx, QdStringRef url, QdStringRef host,
                                      QdStringRef &r_value);

// Installs the network properties' workers in the global property table.
void QdExecNetworkPropertiesInstall();
