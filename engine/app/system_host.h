// Installs the engine as the host of the system services (start-up) and removes it again
// (shutdown).
#pragma once

void QdEngineSystemHostInstall();
void QdEngineSystemHostRemove();
