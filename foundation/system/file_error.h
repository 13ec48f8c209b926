// The five error types of the system layer's files and streams, made at start-up, and the
// helpers that throw them with the system's text for an error number.
#pragma once

#include "foundation/api/base.h"

extern QdTypeInfoRef kQdSFileIOErrorTypeInfo;
extern QdTypeInfoRef kQdSFileEndOfFileErrorTypeInfo;
extern QdTypeInfoRef kQdSInvalidFilenameErrorTypeInfo;
extern QdTypeInfoRef kQdSStreamIOErrorTypeInfo;
extern QdTypeInfoRef kQdSStreamEndOfFileErrorTypeInfo;

// The file error types (I/O, end of file, invalid file name).
bool QdSFileErrorTypesCreate(void);
void QdSFileErrorTypesRelease(void);
// The standard-stream error types (I/O, end of file).
bool QdSStreamErrorTypesCreate(void);
void QdSStreamErrorTypesRelease(void);

// The system's text for an error number; "Unknown error" for 0.
bool QdSErrorCreateDescription(int error_code, QdStringRef *r_description);

// Each throws, with the given message template, an error whose information holds "path",
// "description" and "error_code"; each answers false.
bool QdSThrowFileError(const char *message_template, QdStringRef path, int error_code);
bool QdSThrowFileErrorWithTempPath(const char *message_template, QdStringRef path,
                                   QdStringRef temp_path, int error_code);
bool QdSThrowInvalidFilename(QdStringRef path);
// A stream I/O error holds "description" and "error_code"; the end of file holds nothing.
bool QdSThrowStreamError(const char *message_template, int error_code);
bool QdSThrowStreamEndOfFile(void);
