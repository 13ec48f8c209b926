// Creating folders and aliases (see exec_files_create.h).
#include "engine/commands/exec_files_create.h"

#include "platform/linux-system/linux_system.h"

// Makes folders and aliases through the platform layer. Each routine checks disk permission first
// and, when refused, returns without touching the result; otherwise success clears it and failure
// stores a text.
void QdExecFilesCreateFolder(QdExecContext &ctx, QdStringRef path) {
  if (!ctx.ensureDiskAllowed()) return;
  if (QdOsCreateFolder(path))
    QdResultClear();
  else
    QdResultSetCString("can't create that directory");
}

void QdExecFilesCreateAlias(QdExecContext &ctx, QdStringRef target, QdStringRef alias) {
  if (!ctx.ensureDiskAllowed()) return;
  if (QdOsCreateAlias(target, alias))
    QdResultClear();
  else
    QdResultSetCString("can't create that alias");
}
