// The script language's share of the system services: the host that gives them secure mode
// and the execution error list, and the system's scripting host behind "do ... as". The
// composition root installs both; the engine's start-up replaces the host with one that
// adds the wait loop.
#pragma once

#include "engine/script/script.h"
#include "platform/linux-system/linux_system.h"

class QdScriptSystemHost : public QdSystemHost {
 public:
  bool allowsDisk() override;
  void addExecError(uint32_t code, QdStringRef hint) override;
};

QdScriptSystemHost *QdScriptSystemHostGet();
// Makes the script's host the system services' host, unless another is installed, and the
// system's scripting host the one "do ... as" runs in.
void QdScriptSystemServicesInstall();
