// File routines of scripts (see exec_files.h). Engine paths are native paths on Linux.
#include "engine/commands/exec_files.h"

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/linux-system/linux_system.h"

namespace {

bool NativePath(QdStringRef path, std::string *r_path) {
  char *chars = nullptr;
  if (!QdStringConvertToUTF8String(path, &chars)) return false;
  r_path->assign(chars);
  QdMemoryDeallocate(chars);
  return true;
}

}  // namespace

void QdExecFilesDelete(QdExecContext &ctx, QdStringRef path) {
  if (!ctx.ensureDiskAllowed()) return;
  std::string native;
  struct stat info;
  bool found = NativePath(path, &native) && !native.empty() && lstat(native.c_str(), &info) == 0;
  if (found && !S_ISDIR(info.st_mode)) {
    // A file a script still has open is closed first, so no later read or write reaches it.
    QdAutoRef<QdNameRef> name;
    if (QdNameCreate(path, &name)) QdOpenFileClose(name);
  }
  bool deleted = found && (S_ISDIR(info.st_mode) ? rmdir(native.c_str()) == 0
                                                 : unlink(native.c_str()) == 0);
  if (deleted) {
    QdResultClear();
  } else {
    QdResultSetCString("can't delete that file");
  }
}

void QdExecFilesRename(QdExecContext &ctx, QdStringRef from, QdStringRef to) {
  if (!ctx.ensureDiskAllowed()) return;
  // A rename never replaces what already has the new name.
  const bool taken = QdOsFileExists(to, 1) || QdOsFileExists(to, 0);
  if (!taken && QdOsRenameFile(from, to))
    QdResultClear();
  else
    QdResultSetCString("can't rename file");
}
