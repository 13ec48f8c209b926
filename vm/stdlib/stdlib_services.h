// What the standard library asks of the program that runs it: whether scripts may reach the
// disk, and ending the program through its own shutdown. The engine's start-up installs its
// implementation; this class itself is the default of a machine that runs without an engine.
#pragma once

#include <stdint.h>

class QdStdlibServices {
 public:
  virtual ~QdStdlibServices() = default;
  // The disk may be used; without an engine there is no secure mode to deny it.
  virtual bool allowsDisk();
  // Asks the program to end with the status once the running handlers return. Without an
  // engine there is no shutdown to run, so the request is refused with an error.
  virtual bool quit(int32_t status);
};

extern QdStdlibServices *gStdlibServices;
