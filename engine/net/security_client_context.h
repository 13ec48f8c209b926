// The TLS context that every secure client socket shares: TLS 1.2 as the least version and the
// trusted authorities loaded once, not again for each connection. A connection holds its own
// reference, so a context that is replaced lives on until its last connection ends.
#pragma once

#include <string>

#include "engine/net/security_module.h"

// The shared context, borrowed until the next call or the release; made again when the
// authorities QdSecurityLoadCAs would load have changed (the sslCertificates lines, or a file
// they lead to). Null when it cannot be made: r_error then holds the loading failure's text,
// or is empty when the library queued the reason.
SSL_CTX *QdSecurityGetClientContext(std::string *r_error);

// Drops the shared context; called before the security module is released.
void QdSecurityReleaseClientContext();
