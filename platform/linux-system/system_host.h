// What the system services need of the engine above them: the secure-mode test, the engine's
// wait loop and its wake-up, execution errors and the stop flag. The engine installs its own
// host at start-up; the default serves a bare process (tools and the services' own tests)
// with a wait of its own.
#pragma once

#include <cstdint>

#include "foundation/foundation.h"

class QdSystemHost {
 public:
  virtual ~QdSystemHost() = default;
  // Whether scripts may read and write files (false in secure mode).
  virtual bool allowsDisk() { return true; }
  // Runs the engine's wait for up to `seconds` without dispatching events; true when the
  // engine must stop (a script is being aborted or the engine quits).
  virtual bool wait(double seconds);
  // The same wait, ending early once the descriptor has input or has hung up.
  virtual bool waitForInput(int fd, double seconds);
  // Ends a wait early; any thread may call it.
  virtual void wake();
  // Adds a numbered execution error with a hint to the running script's error list.
  virtual void addExecError(uint32_t code, QdStringRef hint) {}
  // The "serialcontrolstring" property (borrowed).
  virtual QdStringRef serialControlString();
  // True while a running script is being stopped: long reads give up.
  virtual bool isInterrupted() { return false; }
};

// Never null: the default host until the engine installs its own.
extern QdSystemHost *gSystemHost;
void QdSystemHostSet(QdSystemHost *host);
QdSystemHost *QdSystemHostGetDefault();
