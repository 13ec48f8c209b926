// The engine's system layer: the QdOs* functions the script library, the stack loader and
// start-up call. They take engine paths, resolve them against the current folder, call the
// system-services interface and turn failures into the texts scripts read in "the result".
// The layer keeps no state of its own.
#pragma once

#include <cstdint>

#include "foundation/foundation.h"
#include "platform/linux-system/system_interface.h"

// Life cycle: makes the interface when none exists and starts it; and the reverse.
bool QdOsInitialize();
void QdOsFinalize();

// Forwarders to the interface.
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
void QdOsLaunchDocument(QdStringRef path);
void QdOsLaunchUrl(QdStringRef url);
bool QdOsStartProcess(QdNameRef name, QdStringRef arguments, int32_t mode, bool elevated);
void QdOsCheckProcesses();
void QdOsCloseProcess(uint16_t index);
void QdOsKillProcess(int32_t pid, int32_t signal);
void QdOsKillAllProcesses();
void QdOsDoAlternateLanguage(QdStringRef script, QdStringRef language);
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
// One detailed line of an entry.
bool QdOsFormatFolderEntryDetailed(const QdFolderEntry &entry, QdStringRef *r_line);

// The shell: the command's output as text with line feeds; "the result" is its exit code when
// not 0. Status 2 when it could not run.
uint32_t QdOsShell(QdStringRef command, QdStringRef *r_text);

// Whole files for the URL schemes "file:", "binfile:" and "resfile:". A text file is read in
// the encoding its byte-order mark names (UTF-8, else native text, without one) with line
// feeds; it is written as UTF-8 with line feeds. Writes go to a new file beside the old one
// that replaces it only once every byte is on disk, so a failed write leaves the old file.
bool QdOsLoadTextFileUrl(QdStringRef path, QdValueRef *r_value);
bool QdOsLoadBinaryFileUrl(QdStringRef path, QdValueRef *r_value);
bool QdOsLoadResourceFileUrl(QdStringRef path, QdValueRef *r_value);
bool QdOsSaveTextFileUrl(QdStringRef path, QdStringRef text);
bool QdOsSaveBinaryFileUrl(QdStringRef path, QdDataRef data);
bool QdOsSaveResourceFileUrl(QdStringRef path, QdDataRef data);
// Decodes a text file's bytes as the "file:" reader does.
bool QdOsDecodeTextFile(const uint8_t *bytes, uint32_t length, QdStringRef *r_text);

// Services only other platforms have: "not supported" in the result (or the error text).
bool QdOsSendToProgram();
bool QdOsReplyToEvent();
bool QdOsRequestFromProgram();
bool QdOsRequestEventData();
bool QdOsGetProcessType();
bool QdOsSetProcessType();
bool QdOsResourceNotSupported(QdStringRef *r_error);
void QdOsCopyFileAttributes(QdStringRef from, QdStringRef to);

bool QdIsNan(double x);
bool QdIsFinite(double x);
