// The system layer: start-up, the last system error, the command line, whole files, file and
// standard streams, directories, dynamic libraries and random data. Paths are written with "/"
// as separator. On failure the functions throw an error of a named error type whose
// information holds "path", "description" and "error_code" where they apply.
#pragma once

#include "foundation/api/base.h"

QD_EXTERN_C_BEGIN

// The kinds of file QdSFileGetType tells apart.
typedef uint32_t QdSFileType;
enum {
  kQdSFileTypeRegular = 1,
  kQdSFileTypeDirectory = 2,
  kQdSFileTypeSymbolicLink = 32,
};

// The open-mode bits of QdSFileCreateStream.
typedef uint32_t QdSFileOpenMode;
enum {
  kQdSFileOpenModeRead = 1,
  kQdSFileOpenModeWrite = 2,
  kQdSFileOpenModeAppend = 4,
  kQdSFileOpenModeCreate = 8,  // create new: fail when the file exists
};

// A library value: a custom value of the type "zortavel.system.Library".
typedef QdCustomValueRef QdSLibraryRef;

// Start-up (after QdInitialize) and shutdown (before QdFinalize).
QD_EXPORT bool QdSInitialize(void);
QD_EXPORT void QdSFinalize(void);

// The calling thread's last system error (errno) and its text.
QD_EXPORT void QdSErrorReset(void);
QD_EXPORT int32_t QdSErrorGetCode(void);
QD_EXPORT bool QdSErrorGetDescription(QdStringRef *r_description);

QD_EXPORT bool QdSInfoGetArchitecture(QdStringRef *r_architecture);

// The command-line record: the command name, the arguments after it and the file name.
QD_EXPORT bool QdSCommandLineCapture(int count, const char *const *arguments);
// Captures the process's own command line as the system holds it.
QD_EXPORT bool QdSCommandLineCaptureWindows(void);
QD_EXPORT bool QdSCommandLineSetName(QdStringRef name);
QD_EXPORT bool QdSCommandLineSetArguments(QdProperListRef arguments);
QD_EXPORT bool QdSCommandLineSetFilename(QdStringRef filename);
QD_EXPORT bool QdSCommandLineGetName(QdStringRef *r_name);
QD_EXPORT bool QdSCommandLineGetArguments(QdProperListRef *r_arguments);
QD_EXPORT bool QdSCommandLineGetFilename(QdStringRef *r_filename);

// Files and directories.
QD_EXPORT bool QdSFileGetCurrentDirectory(QdStringRef *r_path);
QD_EXPORT bool QdSFilePathIsAbsolute(QdStringRef path);
QD_EXPORT bool QdSFileGetContents(QdStringRef path, QdDataRef *r_data);
// The file is either left as it was or wholly replaced.
QD_EXPORT bool QdSFileSetContents(QdStringRef path, QdDataRef data);
QD_EXPORT bool QdSFileCreateStream(QdStringRef path, QdSFileOpenMode mode, QdStreamRef *r_stream);
QD_EXPORT bool QdSFileDelete(QdStringRef path);
QD_EXPORT bool QdSFileCreateDirectory(QdStringRef path);
QD_EXPORT bool QdSFileDeleteDirectory(QdStringRef path);
QD_EXPORT bool QdSFileGetDirectoryEntries(QdStringRef path, QdProperListRef *r_entries);
QD_EXPORT bool QdSFileGetType(QdStringRef path, bool follow_links, QdSFileType *r_type);

// The standard streams, each a new reference to the shared stream over that file.
QD_EXPORT bool QdSStreamGetStandardInput(QdStreamRef *r_stream);
QD_EXPORT bool QdSStreamGetStandardOutput(QdStreamRef *r_stream);
QD_EXPORT bool QdSStreamGetStandardError(QdStreamRef *r_stream);

// Dynamic libraries. Loading failures answer false without a pending error.
QD_EXPORT bool QdSLibraryCreateWithPath(QdStringRef path, QdSLibraryRef *r_library);
QD_EXPORT bool QdSLibraryCreateWithAddress(void *address, QdSLibraryRef *r_library);
QD_EXPORT bool QdSLibraryCopyNativePath(QdSLibraryRef library, QdStringRef *r_path);
QD_EXPORT bool QdSLibraryCopyPath(QdSLibraryRef library, QdStringRef *r_path);
// Null when the library exports no such symbol.
QD_EXPORT void *QdSLibraryLookupSymbol(QdSLibraryRef library, QdStringRef name);

// Random data from the system's cryptographic generator.
QD_EXPORT bool QdSRandomData(uint32_t count, QdDataRef *r_data);
// Uniform in [0, 1), or NaN after throwing.
QD_EXPORT double QdSRandomReal(void);

QD_EXTERN_C_END
