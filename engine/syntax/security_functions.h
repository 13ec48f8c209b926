// The security functions: cipherNames (the library's ciphers, one "name,bits" per line) and
// randomBytes(n) (n bytes from the system's random source, as data).
#pragma once

void QdSyntaxRegisterSecurityFunctions();
