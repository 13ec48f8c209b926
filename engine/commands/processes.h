// Processes from scripts: open a program for reading, writing, both or neither, read its
// output and write its input through the read and write engine, close and kill it, launch
// programs, documents and URLs, run shell commands, and list what the engine started. Programs
// start from argument arrays; only the shell function hands a command line to the shell.
#pragma once

#include <stdint.h>

#include "engine/commands/read_engine.h"
#include "engine/script/script.h"

void QdExecFilesOpenProcess(QdExecContext &ctx, QdNameRef name, int32_t mode,
                            QdFileEncoding encoding);
void QdExecFilesOpenElevatedProcess(QdExecContext &ctx, QdNameRef name, int32_t mode,
                                    QdFileEncoding encoding);
// Closes the pipes; when the program ends soon after (as one that reads its input to the end
// does), its exit code goes into the result.
void QdExecFilesCloseProcess(QdExecContext &ctx, QdNameRef name);

void QdExecFilesReadFromProcessFor(QdExecContext &ctx, QdNameRef name, uint32_t count,
                                   uint32_t unit, double timeout, uint16_t time_unit);
void QdExecFilesReadFromProcessUntil(QdExecContext &ctx, QdNameRef name, QdStringRef delimiter,
                                     double timeout, uint16_t time_unit);
// A text holding the character 4 writes what stands before it and closes the program's input.
void QdExecFilesWriteToProcess(QdExecContext &ctx, QdNameRef name, QdStringRef text,
                               uint32_t unit);

// Signals a process the engine started, named or by its id (the signal a number or a name;
// 15 when none). Any other process is refused.
void QdExecFilesKill(QdExecContext &ctx, QdStringRef process, QdStringRef signal);

void QdExecFilesLaunchDocument(QdExecContext &ctx, QdStringRef document);
void QdExecFilesLaunchApp(QdExecContext &ctx, QdNameRef app, QdStringRef document);
void QdExecFilesLaunchUrl(QdExecContext &ctx, QdStringRef url);
// The URL text launch hands on: "file:" URLs as they are, others percent-encoded.
bool QdExecFilesEncodeLaunchUrl(QdStringRef url, QdStringRef *r_url);

// The output of a command run by the shell, with the exit code (when not 0) in the result.
void QdExecFilesEvalShell(QdExecContext &ctx, QdStringRef command, QdStringRef &r_output);

void QdExecFilesEvalOpenprocesses(QdExecContext &ctx, QdStringRef &r_value);
void QdExecFilesEvalOpenprocessids(QdExecContext &ctx, QdStringRef &r_value);
void QdExecFilesEvalProcessid(QdExecContext &ctx, int32_t &r_value);
