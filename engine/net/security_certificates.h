// The certificate authorities a secure socket trusts: the system's store (ca-certificates),
// or the files and folders the sslCertificates property lists one per line. Also the peer
// host check every verified connection makes.
#pragma once

#include <string>

#include "engine/net/security_module.h"

// The sslCertificates property: lines naming certificate files or folders; empty for the
// system's store.
extern std::string gSslCertificates;

// Loads the trusted authorities into the context; false with "Error loading default CAs" or
// "Error loading CA file and/or directory <path>" in r_error.
bool QdSecurityLoadCAs(SSL_CTX *context, std::string *r_error);

// What QdSecurityLoadCAs would load now: the sslCertificates lines and the bytes of every file
// they lead to (for the system store, its file and the names in its folders). Equal
// descriptions load the same authorities. False when a listed file cannot be read.
bool QdSecurityDescribeCAs(std::string *r_description);

// The library's host check: names compare caselessly, a "*" stands only for a whole leftmost
// label of at least three, the common name counts only when the certificate has no DNS
// names, and an address is matched against the certificate's address names alone.
bool QdSslCertificateMatchesHost(X509 *certificate, const std::string &host);

// The verification code of the connection's peer for the host: the chain's result when the
// certificate names the host, else the host- or address-mismatch code; with no certificate or
// no host, the application-verification failure code.
long QdSslCheckPeerHostName(SSL *connection, const std::string &host);

// True when the host is a literal IPv4 or IPv6 address (sent without a server name).
bool QdSslHostIsAddress(const std::string &host);
