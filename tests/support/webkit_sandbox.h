// WebKit's web process runs in a bubblewrap sandbox, which needs user namespaces. On a machine
// without them (some containers) the web process cannot start; there, and only in tests and
// benchmarks, the sandbox is turned off, with one line saying so. The program never does this.
#pragma once

#include <stdio.h>
#include <stdlib.h>

inline void QdTestAllowWebKitWithoutUserNamespaces() {
  static const bool checked = [] {
    if (system("bwrap --ro-bind / / --unshare-user true >/dev/null 2>&1") != 0) {
      setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 1);
      printf("WebKit's sandbox is off for this test run: no user namespaces for bubblewrap\n");
    }
    return true;
  }();
  (void)checked;
}
