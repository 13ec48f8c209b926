// Open files and serial drivers from scripts: open in a mode and an encoding (a text file's
// byte-order mark tells its encoding), read and write through the read and write engine,
// move the position, close, and list what is open; and the reads and writes of the standard
// streams. Failures the script can go on from are messages in the result ("can't open that
// file", "file is not open"); a wrong operand is a script error.
#pragma once

#include <stdint.h>

#include "engine/commands/read_engine.h"
#include "engine/script/script.h"

// Where a read or a write starts: where the last one ended, at a byte offset from the start,
// or at an offset (0 or negative) from the end.
struct QdFilePosition {
  enum Kind { kCurrent, kFromStart, kFromEnd } kind = kCurrent;
  int64_t offset = 0;
};

// Opens the file or the device under its name as given; an entry of that name is closed
// first. Encoding 0 (text) is resolved from the file's first bytes.
void QdExecFilesOpenFile(QdExecContext &ctx, QdNameRef name, int32_t mode,
                         QdFileEncoding encoding);
void QdExecFilesOpenDriver(QdExecContext &ctx, QdNameRef name, int32_t mode,
                           QdFileEncoding encoding);
void QdExecFilesCloseFile(QdExecContext &ctx, QdNameRef name);
void QdExecFilesCloseDriver(QdExecContext &ctx, QdNameRef name);

// Reads into "it" with the outcome in the result. A delimiter of the one character 4 reads the
// rest of the file at once.
void QdExecFilesReadFromFileFor(QdExecContext &ctx, QdNameRef name, const QdFilePosition &at,
                                uint32_t count, uint32_t unit, double timeout,
                                uint16_t time_unit);
void QdExecFilesReadFromFileUntil(QdExecContext &ctx, QdNameRef name, const QdFilePosition &at,
                                  QdStringRef delimiter, double timeout, uint16_t time_unit);
void QdExecFilesReadFromStdinFor(QdExecContext &ctx, uint32_t count, uint32_t unit,
                                 double timeout, uint16_t time_unit);
void QdExecFilesReadFromStdinUntil(QdExecContext &ctx, QdStringRef delimiter, double timeout,
                                   uint16_t time_unit);

void QdExecFilesWriteToFile(QdExecContext &ctx, QdNameRef name, QdStringRef text, uint32_t unit,
                            const QdFilePosition &at);
void QdExecFilesWriteToStdout(QdExecContext &ctx, QdStringRef text, uint32_t unit);
void QdExecFilesWriteToStderr(QdExecContext &ctx, QdStringRef text, uint32_t unit);

// A missing file is script error 523, a failed move 522. An offset is 0-based; a negative one
// to counts from the end.
void QdExecFilesSeekToEnd(QdExecContext &ctx, QdNameRef name);
void QdExecFilesSeekTo(QdExecContext &ctx, QdNameRef name, int64_t offset);
void QdExecFilesSeekRelative(QdExecContext &ctx, QdNameRef name, int64_t offset);

// The names of the open files, one per line in the order they were opened.
void QdExecFilesEvalOpenfiles(QdExecContext &ctx, QdStringRef &r_value);

// Closes every open file (at shutdown and between tests).
void QdExecFilesCloseAll();
