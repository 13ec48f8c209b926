// Processes from scripts (see processes.h), over the process table of the system services.
#include "engine/commands/processes.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <cmath>
#include <cstdio>

#include <string>

#include "engine/object/object.h"
#include "engine/script/script.h"
#include "platform/linux-system/linux_system.h"

namespace {

// Only QdExecFilesEvalShell raises this one, because it checks the permission itself; the other
// functions leave that to ensureProcessAllowed.
constexpr uint16_t kErrorShellDenied = 541;
// An interrupt while waiting for a process to end. One during a read is thrown by the read engine
// under its own number, 470.
constexpr uint16_t kErrorInterrupted = 538;
constexpr int32_t kSignalTerminate = 15, kSignalKill = 9;
// 19 waits of 0.05 seconds give a process about 0.95 seconds to end before AwaitEnd gives up.
constexpr double kEndStep = 0.05;
constexpr int kEndSteps = 19;
constexpr char16_t kEndOfText = 4;

// The entry of a serial, without the clean-up a lookup by name runs: a read in progress holds
// the entry's read-ahead, and the clean-up must not take the entry away meanwhile.
QdProcessEntry *EntryOfSerial(uint32_t serial) {
  for (QdProcessEntry &entry : gProcesses)
    if (entry.serial == serial) return &entry;
  return nullptr;
}

// The lookup may remove entries, so a pointer into gProcesses taken before this call must not be
// used after it.
QdProcessEntry *FindOpen(QdNameRef name) {
  return QdOpenEntryFind(gProcesses, QdProcessFind, name);
}

// The refusal message is handed to the lookup here, which is why the callers simply return on
// null.
QdProcessEntry *FindOpenFor(QdNameRef name, bool for_write) {
  return QdOpenEntryFindFor(gProcesses, QdProcessFind, name, for_write,
                            for_write ? "process is not open for write"
                                      : "process is not open for read");
}

// The entry must point into gProcesses itself, and the index holds only until the table changes.
// Both callers pass it straight to QdOsCloseProcess.
uint16_t IndexOf(const QdProcessEntry *entry) {
  return uint16_t(entry - gProcesses.data());
}

// Gives the read engine its handle and read-ahead by serial instead of by pointer. The engine
// calls locate again after each wait and when it hands bytes back, since a handler run during the
// wait may have closed the process. A false from locate makes the read end with an error.
class ProcessSource final : public QdReadSource {
 public:
  explicit ProcessSource(uint32_t serial) : serial_(serial) {}
  bool locate(QdFileHandle *&r_handle, QdReadAhead *&r_ahead) override {
    QdProcessEntry *entry = EntryOfSerial(serial_);
    if (entry == nullptr || entry->read_handle == nullptr) return false;
    r_handle = entry->read_handle;
    r_ahead = &entry->ahead;
    return true;
  }
  // The reader asks this when the handle reports an end or a failure. While the process lives,
  // more output may still come, so the read goes on waiting until its time-out; once pid is 0, the
  // read ends as "eof". The table is refreshed first so that a process that has just ended is
  // noticed.
  bool mayGrow() override {
    QdOsCheckProcesses();
    const QdProcessEntry *entry = EntryOfSerial(serial_);
    return entry != nullptr && entry->pid != 0;
  }

 private:
  uint32_t serial_;
};

// The result of starting a process: empty once it runs, else why not; true when it runs.
bool SetStartResult(QdOsError error) {
  switch (error) {
    case kQdOsErrorNone:
      QdResultClear();
      return true;
    case kQdOsErrorNotSupported:
      QdResultSetCString("not supported");
      return false;
    default:
      QdResultSetCString("not opened");
      return false;
  }
}

// The result of handing a document or URL to the desktop's opener.
void SetLaunchResult(QdOsError error) {
  if (error == kQdOsErrorNone)
    QdResultClear();
  else
    QdResultSetCString("no association");
}

// Checks the permission, then that no entry has the name, then starts the process and sets the
// encoding on its new entry. Later calls find a process by name alone, so a second one of the same
// name is refused.
void Start(QdExecContext &ctx, QdNameRef name, int32_t mode, QdFileEncoding encoding,
           bool elevated) {
  if (!ctx.ensureProcessAllowed()) return;
  if (FindOpen(name) != nullptr) {
    QdResultSetCString("process is already open");
    return;
  }
  if (!SetStartResult(QdOsStartProcess(name, nullptr, mode, elevated))) return;
  // A process never reads a byte-order mark: text is native.
  QdProcessEntry *entry = FindOpen(name);
  // ReadTextUntil and EncodeText both refuse kQdFileEncodingText, so the entry must carry a
  // resolved encoding before its first read or write.
  if (entry != nullptr)
    entry->encoding = encoding == kQdFileEncodingText ? kQdFileEncodingNative : encoding;
}

// Waits in short steps, the engine's loop running, until the process has ended; false when it
// runs on. An interrupt is script error 538.
bool AwaitEnd(QdExecContext &ctx, uint32_t serial) {
  // Checks 20 times with 19 waits between: step 0 looks at once, so a process that has already
  // ended costs no wait, and step 19 looks once more after the last wait.
  for (int step = 0; step <= kEndSteps; ++step) {
    QdOsCheckProcesses();
    const QdProcessEntry *entry = EntryOfSerial(serial);
    // A missing entry counts as ended too, since code run during a wait may have cleaned it away.
    // Callers must therefore look the serial up again.
    if (entry == nullptr || entry->pid == 0) return true;
    if (step == kEndSteps) break;
    if (gSystemHost->wait(kEndStep)) {
      ctx.throwError(kErrorInterrupted);
      return false;
    }
  }
  return false;
}

// The sign and the fraction of a number are dropped: -9 gives 9 and 2.7 gives 2. A size of 1e9 or
// more gives 0, which keeps the conversion within int32_t. No signal at all means 15.
int32_t SignalOf(QdStringRef signal) {
  if (signal == nullptr) return kSignalTerminate;
  double number = 0;
  if (QdStringToDoubleStrict(signal, &number))
    return std::fabs(number) < 1e9 ? int32_t(std::fabs(number)) : 0;
  return QdStringIsEqualToCString(signal, "xfsz", kQdStringOptionCompareCaseless) ? 1
                                                                                   : kSignalTerminate;
}

// An open process named by the text, or else one the engine started whose id the text is.
QdProcessEntry *FindKillable(QdStringRef process) {
  QdAutoRef<QdNameRef> name;
  if (QdNameCreate(process, &name)) {
    if (QdProcessEntry *entry = FindOpen(name)) return entry;
  } else {
    // Text that cannot become a name may still be an id, so the failure must not stay pending.
    QdErrorReset();
  }
  // A name wins over an id. An id must be a whole number; 0 is refused because ended entries have
  // pid 0, and the engine's own id so that a script cannot signal the engine through it.
  double number = 0;
  if (!QdStringToDoubleStrict(process, &number) || number != double(int32_t(number)) ||
      number == 0 || int32_t(number) == int32_t(QdOsGetProcessId()))
    return nullptr;
  for (QdProcessEntry &entry : gProcesses)
    if (entry.pid == int32_t(number) && !entry.signalled) return &entry;
  return nullptr;
}

// The percent sign counts as safe, so a URL that is already encoded is not encoded twice: "a%20b"
// stays as it is.
bool IsUrlSafe(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         strchr("$-_.+!*'%(),;/?:@&=#", c) != nullptr;
}

// Gives names or ids, one per line. The clean-up comes first so that ended processes it can drop
// are not listed. After a failed append, `ok` skips the remaining ones and the failure is reported
// once at the end.
void JoinEntries(QdExecContext &ctx, bool ids, QdStringRef &r_value) {
  QdProcessesCleanUp();
  QdAutoRef<QdListRef> list;
  bool ok = QdListCreateWithDelimiterChar('\n', &list);
  for (const QdProcessEntry &entry : gProcesses) {
    // A killed process that would not end is no longer the script's.
    if (entry.signalled) continue;
    if (ids)
      ok = ok && QdListAppendFormat(list, "%d", int(entry.pid));
    else
      ok = ok && QdListAppend(list, QdNameGetString(entry.name));
  }
  if (!ok || !QdListCopyAsString(list, &r_value)) {
    QdErrorReset();
    ctx.setStatus(kQdExecStatusError);
  }
}

}  // namespace

void QdExecFilesOpenProcess(QdExecContext &ctx, QdNameRef name, int32_t mode,
                            QdFileEncoding encoding) {
  Start(ctx, name, mode, encoding, false);
}

void QdExecFilesOpenElevatedProcess(QdExecContext &ctx, QdNameRef name, int32_t mode,
                                    QdFileEncoding encoding) {
  Start(ctx, name, mode, encoding, true);
}

void QdExecFilesCloseProcess(QdExecContext &ctx, QdNameRef name) {
  QdProcessEntry *entry = FindOpen(name);
  if (entry == nullptr) {
    QdResultSetCString("process is not open");
    return;
  }
  // The wait runs the engine's loop, which may change the table, so the serial is kept and `entry`
  // is not used after the close.
  const uint32_t serial = entry->serial;
  QdOsCloseProcess(IndexOf(entry));
  // Cleared before the wait, so a process that runs on leaves an empty result.
  QdResultClear();
  if (!AwaitEnd(ctx, serial)) return;
  // An exit code of 0 is put into the result as well, whereas QdExecFilesEvalShell clears the
  // result for 0. This has to come before the clean-up, which may take the entry and its code
  // away.
  if (const QdProcessEntry *ended = EntryOfSerial(serial)) QdResultSetDouble(ended->exit_code);
  QdProcessesCleanUp();
}

void QdExecFilesReadFromProcessFor(QdExecContext &ctx, QdNameRef name, uint32_t count,
                                   uint32_t unit, double timeout, uint16_t time_unit) {
  QdProcessEntry *entry = FindOpenFor(name, false);
  if (entry == nullptr) return;
  // Copied now because the entry may be gone by the time the read finishes.
  const QdFileEncoding encoding = entry->encoding;
  ProcessSource source(entry->serial);
  QdAutoRef<QdValueRef> value;
  const QdReadStatus status =
      QdExecFilesReadFor(ctx, source, count, unit, QdReadTimeoutSeconds(timeout, time_unit),
                         encoding, &value);
  QdExecFilesFinishRead(ctx, value, status, encoding != kQdFileEncodingBinary);
}

void QdExecFilesReadFromProcessUntil(QdExecContext &ctx, QdNameRef name, QdStringRef delimiter,
                                     double timeout, uint16_t time_unit) {
  QdProcessEntry *entry = FindOpenFor(name, false);
  if (entry == nullptr) return;
  const QdFileEncoding encoding = entry->encoding;
  // An empty delimiter matches nothing in text, so such a read runs until the data ends or the
  // time is up.
  if (delimiter == nullptr) delimiter = kQdEmptyString;
  // In binary the end of text means all that comes.
  if (encoding == kQdFileEncodingBinary && QdStringGetLength(delimiter) == 1 &&
      QdStringGetCharAtIndex(delimiter, 0) == kEndOfText)
    delimiter = kQdEmptyString;
  ProcessSource source(entry->serial);
  QdAutoRef<QdValueRef> value;
  const QdReadStatus status = QdExecFilesReadUntil(
      ctx, source, delimiter, QdReadTimeoutSeconds(timeout, time_unit), encoding, &value);
  QdExecFilesFinishRead(ctx, value, status, encoding != kQdFileEncodingBinary);
}

void QdExecFilesWriteToProcess(QdExecContext &ctx, QdNameRef name, QdStringRef text,
                               uint32_t unit) {
  QdProcessEntry *entry = FindOpenFor(name, true);
  if (entry == nullptr) return;
  // Declared outside the block because `text` may point to this string until the write is done.
  QdAutoRef<QdStringRef> before;
  bool ends_input = false;
  if (entry->encoding != kQdFileEncodingBinary) {
    uint32_t at = 0;
    // With "ab", character 4 and "cd", only "ab" is written and "cd" is dropped. In binary the
    // character is plain data and closes nothing.
    if (QdStringFirstIndexOfChar(text, kEndOfText, 0, kQdStringOptionCompareExact, &at)) {
      ends_input = true;
      if (!QdStringCopySubstring(text, QdRangeMake(0, at), &before)) {
        ctx.setStatus(kQdExecStatusError);
        return;
      }
      text = before.get();
    }
  }
  // The process may look at files the script wrote before it said so.
  QdOsFlushWrittenFiles();
  const QdReadStatus status =
      QdExecFilesWriteUnits(ctx, entry->write_handle, text, unit, entry->encoding);
  // The input is closed even when the write failed. The handle is set to null and the mode loses
  // its writing half, so update becomes read and the output can still be read.
  if (ends_input) {
    QdOsCloseFile(entry->write_handle);
    entry->write_handle = nullptr;
    entry->mode = entry->mode == kQdOpenModeUpdate ? kQdOpenModeRead : kQdOpenModeNeither;
  }
  if (status == kQdReadStatusNormal)
    QdResultClear();
  else
    QdResultSetCString("error writing to process");
}

void QdExecFilesKill(QdExecContext &ctx, QdStringRef process, QdStringRef signal) {
  if (!ctx.ensureProcessAllowed()) return;
  const int32_t number = SignalOf(signal);
  QdOsFlushWrittenFiles();
  QdProcessEntry *entry = FindKillable(process);
  if (entry == nullptr) {
    // Only what the engine started may be signalled.
    QdResultSetCString("process is not open");
    return;
  }
  // Both are copied before the close and the wait, after which `entry` may no longer be valid.
  const uint32_t serial = entry->serial;
  const int32_t pid = entry->pid;
  // Only 15 and 9 close the pipes and wait for the end. Any other signal is sent and the process
  // stays open to the script.
  const bool ending = number == kSignalTerminate || number == kSignalKill;
  if (ending) QdOsCloseProcess(IndexOf(entry));
  QdOsKillProcess(pid, number);
  if (!ending) return;
  // After an interrupt the script error already tells what happened, so the message is left out.
  if (!AwaitEnd(ctx, serial) && !ctx.hasError()) QdResultSetCString("process didn't die");
  QdProcessesCleanUp();
}

void QdExecFilesLaunchDocument(QdExecContext &ctx, QdStringRef document) {
  if (!ctx.ensureProcessAllowed()) return;
  SetLaunchResult(QdOsLaunchDocument(document));
}

void QdExecFilesLaunchApp(QdExecContext &ctx, QdNameRef app, QdStringRef document) {
  if (!ctx.ensureProcessAllowed()) return;
  if (FindOpen(app) != nullptr) {
    QdResultSetCString("process is already open");
    return;
  }
  SetStartResult(QdOsStartProcess(app, document, kQdOpenModeNeither, false));
}

bool QdExecFilesEncodeLaunchUrl(QdStringRef url, QdStringRef *r_url) {
  // The text is handed on unchanged but retained, so the caller owns a reference whichever way the
  // function succeeds.
  if (QdStringBeginsWithCString(url, "file:", kQdStringOptionCompareCaseless)) {
    *r_url = static_cast<QdStringRef>(QdValueRetain(url));
    return true;
  }
  // Characters beyond ASCII are encoded as their UTF-8 bytes, which is what URLs carry.
  char *bytes = nullptr;
  uint32_t length = 0;
  if (!QdStringConvertToUTF8(url, &bytes, &length)) return false;
  std::string encoded;
  for (uint32_t i = 0; i < length; ++i) {
    const char c = bytes[i];
    // The cast matters where char is signed: a byte such as C3 would be negative and pass as below
    // 0x80.
    if (uint8_t(c) < 0x80 && IsUrlSafe(c)) {
      encoded.push_back(c);
    } else {
      char escape[4];
      // A space becomes "%20" and é, the bytes C3 A9, becomes "%C3%A9". Without the uint8_t cast a
      // negative char would widen to eight digits and be cut off by the four-byte buffer.
      snprintf(escape, sizeof escape, "%%%02X", unsigned(uint8_t(c)));
      encoded.append(escape);
    }
  }
  QdMemoryDeallocate(bytes);
  return QdStringCreateWithNativeChars(encoded.data(), uint32_t(encoded.size()), r_url);
}

void QdExecFilesLaunchUrl(QdExecContext &ctx, QdStringRef url) {
  QdAutoRef<QdStringRef> encoded;
  if (!QdExecFilesEncodeLaunchUrl(url, &encoded)) {
    QdErrorReset();
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  if (!ctx.ensureProcessAllowed()) return;
  QdResultClear();
  SetLaunchResult(QdOsLaunchUrl(encoded));
}

void QdExecFilesEvalShell(QdExecContext &ctx, QdStringRef command, QdStringRef &r_output) {
  if (!QdSecureIsAllowed(kQdSecureProcess)) {
    gExecErrors->add(kErrorShellDenied, 0, 0, command);
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  int32_t exit_code = 0;
  if (QdOsShell(command, &r_output, &exit_code) != kQdOsStatusNormal) {
    // The caller gets null on failure, never a partial output.
    r_output = nullptr;
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  // "the result" is the exit code when the command did not end with 0.
  if (exit_code != 0) {
    char number[16];
    snprintf(number, sizeof number, "%d", exit_code);
    // `number` lives on the stack, so the result needs its own copy.
    QdResultSetCStringCopy(number);
  } else {
    QdResultClear();
  }
}

void QdExecFilesEvalOpenprocesses(QdExecContext &ctx, QdStringRef &r_value) {
  JoinEntries(ctx, false, r_value);
}

void QdExecFilesEvalOpenprocessids(QdExecContext &ctx, QdStringRef &r_value) {
  JoinEntries(ctx, true, r_value);
}

void QdExecFilesEvalProcessid(QdExecContext &ctx, int32_t &r_value) {
  r_value = int32_t(QdOsGetProcessId());
}
