// The engine's one system layer: the QdOs* functions through which the script library, the
// stack loader and start-up reach the operating system outside windows and drawing (the
// clock, the environment, files and folders, paths, standard folders, processes and the
// shell, other scripting languages). They take engine paths and resolve them against the
// current folder; on this platform a native path is the engine path's UTF-8 text. Byte
// streams are in file_handle.h, the registry in desktop_interface.h.
#pragma once

#include <cstdint>

#include "foundation/foundation.h"
#include "platform/linux-system/system_error.h"

// One entry of a folder listing.
struct QdFolderEntry {
  QdStringRef name;  // borrowed for the callback
  uint64_t size;
  uint64_t second_size;  // 0: no second fork here
  uint32_t creation_time, modification_time, access_time;  // seconds since 1970
  uint32_t user_id, group_id, file_type;
  uint32_t permissions;  // the mode's low nine bits
  uint32_t reserved;
  uint64_t reserved_size;
  bool is_folder;
};
typedef bool (*QdFolderEntryCallback)(void *context, const QdFolderEntry &entry);

// Start-up (signals, the locale, the clock, the proxy from the environment) and shutdown.
bool QdOsInitialize();
void QdOsFinalize();

// The clock: a wall-clock base plus the elapsed boot-time milliseconds since it was taken,
// re-based when the 32-bit tick wraps and on resetTime. The tick source can be replaced
// (tests that make the tick wrap); null restores the system's.
double QdOsClockRead();
void QdOsClockReset();
void QdOsClockSetTickSource(uint32_t (*tick)());
// The last reading, for the sockets' deadlines.
double QdOsClockLastPrecise();

// The alarm flag the abort-key test consumes: set by the alarm's timer, cleared here.
bool QdOsAlarmConsume();
// Whether the engine runs without a user interface (the alarm then does nothing).
extern bool gQdOsNoUserInterface;
void QdOsAlarmSet(double seconds);

// The "httpproxy" default taken from the environment at start-up ("" when none).
void QdOsSetHttpProxy(const char *proxy);
const char *QdOsGetHttpProxy();

// The clock, the environment, the machine, processes and other scripting languages.
double QdOsGetCurrentTime();
void QdOsSleep(double seconds);
void QdOsAlarm(double seconds);
bool QdOsGetEnv(QdStringRef name, QdStringRef *r_value);
bool QdOsSetEnv(QdStringRef name, QdStringRef value);
bool QdOsUnsetEnv(QdStringRef name);
bool QdOsGetTemporaryFileName(QdStringRef *r_path);
bool QdOsGetSystemVersion(QdStringRef *r_text);
bool QdOsGetMachine(QdStringRef *r_text);
bool QdOsGetProcessor(QdStringRef *r_text);
bool QdOsGetAddress(QdStringRef *r_text);
uint32_t QdOsGetProcessId();
double QdOsGetFreeDiskSpace();
bool QdOsListDrives(QdStringRef *r_text);
bool QdOsListDriverNames(QdStringRef *r_text);
bool QdOsListDnsServers(QdListRef *r_list);
uint16_t QdOsSetUmask(uint16_t mask);
// kQdOsErrorNoAssociation when nothing opens the document or URL.
QdOsError QdOsLaunchDocument(QdStringRef path);
QdOsError QdOsLaunchUrl(QdStringRef url);
// kQdOsErrorNotSupported for elevated rights, kQdOsErrorNotOpened when it cannot start.
QdOsError QdOsStartProcess(QdNameRef name, QdStringRef arguments, int32_t mode, bool elevated);
void QdOsCheckProcesses();
void QdOsCloseProcess(uint16_t index);
void QdOsKillProcess(int32_t pid, int32_t signal);
void QdOsKillAllProcesses();
// The script's answer, or kQdOsErrorLanguageNotFound or kQdOsErrorScriptFailed.
QdOsError QdOsDoAlternateLanguage(QdStringRef script, QdStringRef language,
                                  QdStringRef *r_result);
bool QdOsListAlternateLanguages(QdListRef *r_list);
bool QdOsIsInteractiveConsole(int descriptor);
int QdOsGetErrno();
void QdOsSetErrno(int value);

// Path functions: each engine path is resolved first; a path that cannot be resolved fails
// quietly.
bool QdOsRenameFile(QdStringRef from, QdStringRef to);
bool QdOsBackupFile(QdStringRef from, QdStringRef to);
bool QdOsUnbackupFile(QdStringRef from, QdStringRef to);
bool QdOsCreateFolder(QdStringRef path);
bool QdOsDeleteFolder(QdStringRef path);
bool QdOsSetCurrentFolder(QdStringRef path);
// The empty string when there is none.
bool QdOsGetCurrentFolder(QdStringRef *r_path);
bool QdOsIsReadOnly(QdStringRef path);
bool QdOsSetPermissions(QdStringRef path, uint32_t mode);
bool QdOsGetLongFilePath(QdStringRef path, QdStringRef *r_path);
bool QdOsGetShortFilePath(QdStringRef path, QdStringRef *r_path);
bool QdOsGetStandardFolder(QdNameRef name, QdStringRef *r_path);
bool QdOsCreateAlias(QdStringRef target, QdStringRef alias);
bool QdOsResolveAlias(QdStringRef alias, QdStringRef *r_target);
// Files (wantFiles) or folders, one per line; folders begin with "..". A detailed line is
// "name,size,,created,modified,accessed,,,,mode," with the name URL-encoded and the mode as
// three octal digits.
bool QdOsListFolderEntries(QdStringRef folder, bool want_files, bool detailed,
                           QdListRef *r_list);
// Hands every entry of a native folder (null: the current one) but "." to the callback; fails
// only when the folder cannot be read.
bool QdOsListNativeFolder(QdStringRef folder, QdFolderEntryCallback callback, void *context);
// One detailed line of an entry.
bool QdOsFormatFolderEntryDetailed(const QdFolderEntry &entry, QdStringRef *r_line);

// The shell: the command's output as text with line feeds, and its exit code. Status 2 when
// it could not run.
uint32_t QdOsShell(QdStringRef command, QdStringRef *r_text, int32_t *r_exit_code);

// Whole files for the URL schemes "file:", "binfile:" and "resfile:". A text file is read in
// the encoding its byte-order mark names (UTF-8, else native text, without one) with line
// feeds; it is written as UTF-8 with line feeds. Writes go to a new file beside the old one
// that replaces it only once every byte is on disk, so a failed write leaves the old file.
QdOsError QdOsLoadTextFileUrl(QdStringRef path, QdValueRef *r_value);
QdOsError QdOsLoadBinaryFileUrl(QdStringRef path, QdValueRef *r_value);
QdOsError QdOsLoadResourceFileUrl(QdStringRef path, QdValueRef *r_value);
QdOsError QdOsSaveTextFileUrl(QdStringRef path, QdStringRef text);
QdOsError QdOsSaveBinaryFileUrl(QdStringRef path, QdDataRef data);
QdOsError QdOsSaveResourceFileUrl(QdStringRef path, QdDataRef data);
// Decodes a text file's bytes as the "file:" reader does.
bool QdOsDecodeTextFile(const uint8_t *bytes, uint32_t length, QdStringRef *r_text);

// Services only other platforms have: each answers kQdOsErrorNotSupported.
QdOsError QdOsSendToProgram();
QdOsError QdOsReplyToEvent();
QdOsError QdOsRequestFromProgram();
QdOsError QdOsRequestEventData();
QdOsError QdOsGetProcessType();
QdOsError QdOsSetProcessType();
QdOsError QdOsResourceNotSupported();
void QdOsCopyFileAttributes(QdStringRef from, QdStringRef to);

bool QdIsNan(double x);
bool QdIsFinite(double x);
