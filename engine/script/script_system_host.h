// The script language's share of the system services' host: secure mode and the execution
// error list. The script core installs it when it starts; the engine's
// start-up replaces it with a host that adds the wait loop.
#pragma once

#include "platform/linux-system/linux_system.h"

class QdScriptSystemHost : public QdSystemHost {
 public:
  bool allowsDisk() override;
  void addExecError(uint32_t code, QdStringRef hint) override;
};

// The script core's host (QdScriptInitialize installs it; QdScriptFinalize removes it).
QdScriptSystemHost *QdScriptSystemHostGet();
