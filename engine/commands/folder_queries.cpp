// File-system queries (see folder_queries.h) over the system layer.
#include "engine/commands/folder_queries.h"

#include <string.h>
#include <sys/sysinfo.h>

#include "engine/object/object.h"
#include "engine/script/script.h"
#include "platform/linux-system/linux_system.h"

namespace {

// Answers script queries about folders, paths, drives and memory by calling the system layer and
// turning its outcome into a value plus a message in the result. A query that asks for disk
// permission does so first and, when refused, returns with its answer untouched. Strings leave
// through r_value as references the caller owns, whether taken from an auto reference or retained
// by HandEmpty. A failed lookup is mostly an empty answer rather than a script error; only the
// standard-folder query sets the error status.
constexpr uint16_t kErrorRegistryDenied = 682;

// Retains the shared empty string so that the caller can release it like any other answer. The old
// r_value is overwritten without a release, so it must not own anything on entry.
void HandEmpty(QdStringRef &r_value) {
  r_value = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
}

// The special-folder numbers scripts may give for the standard folders' names.
const char *FolderNameOfNumber(int number) {
  switch (number) {
    case 0: return "desktop";
    case 5: return "documents";
    case 11: return "start";
    case 20: return "fonts";
    case 26: return "support";
    case 36: return "system";
    case 40: return "home";
    default: return nullptr;
  }
}

// A path answer: the result cleared on success, else empty and "can't get".
void HandPath(bool found, QdAutoRef<QdStringRef> &path, QdStringRef &r_value) {
  // Success with a null path counts as a failure, so a null string never reaches the script.
  if (found && path.get() != nullptr) {
    QdResultClear();
    r_value = path.take();
    return;
  }
  // Drops the pending error first, so the failure shows only as the text in the result.
  QdErrorReset();
  QdResultSetCString("can't get");
  HandEmpty(r_value);
}

}  // namespace

void QdExecFilesEvalFileList(QdExecContext &ctx, QdStringRef folder, bool files, bool detailed,
                             QdStringRef &r_value) {
  if (!ctx.ensureDiskAllowed()) return;
  QdAutoRef<QdListRef> list;
  // The list is turned into a string only if the listing worked. A failure of either step gives
  // the empty string and leaves the result as it was.
  if (!QdOsListFolderEntries(folder, files, detailed, &list) ||
      !QdListCopyAsString(list, &r_value)) {
    QdErrorReset();
    HandEmpty(r_value);
  }
}

void QdExecFilesEvalSpecialfolderpath(QdExecContext &ctx, QdStringRef which,
                                      QdStringRef &r_value) {
  if (!ctx.ensureDiskAllowed()) return;
  double number = 0;
  const char *named = nullptr;
  // Text that is not strictly a number, such as "home", skips this block and is used as the
  // folder's name.
  if (QdStringToDoubleStrict(which, &number)) {
    named = FolderNameOfNumber(int(number));
    // The round trip through int rejects fractions: 5.5 becomes 5 and finds "documents", but 5.5
    // differs from 5.0, so the answer is "folder not found".
    if (named == nullptr || number != double(int(number))) {
      QdResultSetCString("folder not found");
      HandEmpty(r_value);
      return;
    }
  }
  QdAutoRef<QdNameRef> name;
  bool ok = named != nullptr ? QdNameCreateWithNativeChars(named, uint32_t(strlen(named)), &name)
                             : QdNameCreate(which, &name);
  QdAutoRef<QdStringRef> path;
  if (!ok || !QdOsGetStandardFolder(name, &path)) {
    QdErrorReset();
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  // An empty path means there is no such folder; the script still gets the empty string, with the
  // message beside it.
  if (QdStringIsEmpty(path))
    QdResultSetCString("folder not found");
  else
    QdResultClear();
  r_value = path.take();
}

void QdExecFilesEvalLongfilepath(QdExecContext &ctx, QdStringRef path, QdStringRef &r_value) {
  if (!ctx.ensureDiskAllowed()) return;
  QdAutoRef<QdStringRef> found;
  // HandPath takes found by reference, so it sees the path this call stores, whatever order the
  // arguments are evaluated in.
  HandPath(QdOsGetLongFilePath(path, &found), found, r_value);
}

void QdExecFilesEvalShortfilepath(QdExecContext &ctx, QdStringRef path, QdStringRef &r_value) {
  if (!ctx.ensureDiskAllowed()) return;
  QdAutoRef<QdStringRef> found;
  HandPath(QdOsGetShortFilePath(path, &found), found, r_value);
}

void QdExecFilesEvalAliasreference(QdExecContext &ctx, QdStringRef path, QdStringRef &r_value) {
  if (!ctx.ensureDiskAllowed()) return;
  QdAutoRef<QdStringRef> target;
  HandPath(QdOsResolveAlias(path, &target), target, r_value);
}

void QdExecFilesEvalTempname(QdExecContext &ctx, QdStringRef &r_value) {
  if (!QdOsGetTemporaryFileName(&r_value)) {
    QdErrorReset();
    HandEmpty(r_value);
  }
}

void QdExecFilesEvalDiskspace(QdExecContext &ctx, double &r_value) {
  r_value = QdOsGetFreeDiskSpace();
}

void QdExecFilesEvalDrivernames(QdExecContext &ctx, QdStringRef &r_value) {
  if (!ctx.ensureDiskAllowed()) return;
  if (!QdOsListDriverNames(&r_value)) HandEmpty(r_value);
}

void QdExecFilesEvalVolumes(QdExecContext &ctx, QdStringRef &r_value) {
  if (!ctx.ensureDiskAllowed()) return;
  if (!QdOsListDrives(&r_value)) HandEmpty(r_value);
}

void QdExecEngineEvalHasmemory(QdExecContext &ctx, double bytes, bool &r_value) {
  // Written as a negation so that NaN, which fails every comparison, is answered here along with
  // zero and negative sizes.
  if (!(bytes > 0)) {
    r_value = true;
    return;
  }
  struct sysinfo info;
  if (sysinfo(&info) != 0) {
    r_value = false;
    return;
  }
  // The totals are counted in units of mem_unit bytes: 1000000 units of 4096 make 4096000000
  // bytes. A unit of 0 is read as single bytes.
  const double unit = info.mem_unit != 0 ? double(info.mem_unit) : 1;
  // The system hands out memory up to what it and its swap hold; nothing is allocated.
  r_value = bytes <= (double(info.totalram) + double(info.totalswap)) * unit;
}

void QdExecSystemEvalRegistryNotSupported(QdExecContext &ctx, bool writes) {
  // Reading and writing need separate permissions. A refusal throws, while a permitted call only
  // puts its message into the result.
  if (!QdSecureIsAllowed(writes ? kQdSecureRegistryWrite : kQdSecureRegistryRead)) {
    ctx.throwError(kErrorRegistryDenied);
    return;
  }
  QdResultSetCString("not supported");
}

void QdExecFilesEvalResourceNotSupported(QdExecContext &ctx) {
  if (!ctx.ensureDiskAllowed()) return;
  QdResultSetCString("not supported");
}

void QdExecMultimediaEvalMcisendstring(QdExecContext &ctx, QdStringRef command,
                                       QdStringRef &r_value) {
  QdResultSetCString("not supported");
  HandEmpty(r_value);
}
