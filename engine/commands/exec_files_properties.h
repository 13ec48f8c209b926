// The file-system global properties: the engine's standard folders (engine, home, documents,
// desktop, temporary), the current folder, the file-creation mask, and the strings the engine
// only stores (file type, serial control string, shell command, console-window flag).
#pragma once

#include <stdint.h>

#include "engine/script/script.h"

// The folder as an engine path, a new reference (empty when the system has none); the result
// is cleared.
void QdExecFilesGetEngineFolder(QdExecContext &ctx, QdStringRef &r_value);
void QdExecFilesGetHomeFolder(QdExecContext &ctx, QdStringRef &r_value);
void QdExecFilesGetDocumentsFolder(QdExecContext &ctx, QdStringRef &r_value);
void QdExecFilesGetDesktopFolder(QdExecContext &ctx, QdStringRef &r_value);
void QdExecFilesGetTemporaryFolder(QdExecContext &ctx, QdStringRef &r_value);

// The current folder; both need the disk permission. Reading fails the context when the
// system gives no folder; a folder that cannot be made current sets the result to
// "can't open directory".
void QdExecFilesGetDefaultFolder(QdExecContext &ctx, QdStringRef &r_value);
void QdExecFilesSetDefaultFolder(QdExecContext &ctx, QdStringRef value);

uint32_t QdExecFilesGetUmask(QdExecContext &ctx);
void QdExecFilesSetUmask(QdExecContext &ctx, uint32_t value);

// Stored strings and flags; getters hand out a new reference.
void QdExecFilesGetFileType(QdExecContext &ctx, QdStringRef &r_value);
void QdExecFilesSetFileType(QdExecContext &ctx, QdStringRef value);
void QdExecFilesGetSerialControlString(QdExecContext &ctx, QdStringRef &r_value);
void QdExecFilesSetSerialControlString(QdExecContext &ctx, QdStringRef value);
void QdExecFilesGetShellCommand(QdExecContext &ctx, QdStringRef &r_value);
void QdExecFilesSetShellCommand(QdExecContext &ctx, QdStringRef value);
bool QdExecFilesGetHideConsoleWindows(QdExecContext &ctx);
void QdExecFilesSetHideConsoleWindows(QdExecContext &ctx, bool value);

// Back to the start-up values (the stored strings released).
void QdExecFilesResetProperties();
