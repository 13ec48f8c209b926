// The native side of "com.zortavel.system" (platform, architecture, command line, quitting, the
// system's last error), "com.zortavel.date" (the current date and time), "com.zortavel.file"
// (whole files and folders, behind the program's disk-access check) and "com.zortavel.stream"
// (the standard streams and writing to a stream).
#pragma once

#include "foundation/foundation.h"

QD_EXTERN_C_BEGIN

QD_EXPORT bool QdSystemExecGetOperatingSystem(QdStringRef *r_platform);
QD_EXPORT bool QdSystemExecGetArchitecture(QdStringRef *r_platform);
// Asks the program to end with the status through its own shutdown.
QD_EXPORT bool QdSystemExecRequestQuit(int32_t status);
QD_EXPORT bool QdSystemExecGetCommandName(QdStringRef *r_name);
QD_EXPORT bool QdSystemExecGetCommandArguments(QdProperListRef *r_arguments);
QD_EXPORT bool QdSystemEvalErrorCode(uint32_t *r_code);
QD_EXPORT bool QdSystemEvalErrorDescription(QdStringRef *r_description);

// Seven numbers: year, month, day, hour, minute, second and the zone's standard offset in
// seconds west of UTC (0 for the universal date).
QD_EXPORT bool QdDateExecGetLocalDate(QdProperListRef *r_date);
QD_EXPORT bool QdDateExecGetUniversalDate(QdProperListRef *r_date);
// Seconds since 1970-01-01 00:00 UTC, to the 100 nanoseconds.
QD_EXPORT bool QdDateExecGetUniversalTime(double *r_seconds);

QD_EXPORT bool QdFileExecGetContents(QdStringRef file, QdDataRef *r_contents);
QD_EXPORT bool QdFileExecSetContents(QdDataRef contents, QdStringRef file);
QD_EXPORT bool QdFileExecDeleteFile(QdStringRef file);
QD_EXPORT bool QdFileExecCreateDirectory(QdStringRef file);
QD_EXPORT bool QdFileExecDeleteDirectory(QdStringRef file);
QD_EXPORT bool QdFileExecGetDirectoryEntries(QdStringRef directory, QdProperListRef *r_entries);

QD_EXPORT bool QdStreamExecGetStandardOutput(QdStreamRef *r_stream);
QD_EXPORT bool QdStreamExecGetStandardError(QdStreamRef *r_stream);
// A stream that cannot be written raises "stream is not writable".
QD_EXPORT bool QdStreamExecWriteToStream(QdDataRef buffer, QdStreamRef destination);
// The private bytes the stream's implementation asked for when it made the stream (the
// standard streams keep their file there), for code that implements streams.
QD_EXPORT void *QdStreamGetExtraBytesPtr(QdStreamRef stream);

QD_EXTERN_C_END
