// File-system queries from scripts: folder listings (plain and detailed), the standard folders,
// the long and short forms of a path and where a link leads, temporary names, disk space,
// drives and serial drivers, and whether memory of a size can be had; and the services this
// platform has not got (the registry, resource forks, media control strings), which answer
// "not supported" in the result.
#pragma once

#include <stdint.h>

#include "engine/script/script.h"

// The files or the folders (those beginning with "..") of a folder, none meaning the current
// one; empty when the folder cannot be listed.
void QdExecFilesEvalFileList(QdExecContext &ctx, QdStringRef folder, bool files, bool detailed,
                             QdStringRef &r_value);
// A standard folder by name ("temporary", "home", "documents", ...) or special-folder number;
// empty with "folder not found" in the result when there is none.
void QdExecFilesEvalSpecialfolderpath(QdExecContext &ctx, QdStringRef which,
                                      QdStringRef &r_value);
void QdExecFilesEvalLongfilepath(QdExecContext &ctx, QdStringRef path, QdStringRef &r_value);
void QdExecFilesEvalShortfilepath(QdExecContext &ctx, QdStringRef path, QdStringRef &r_value);
void QdExecFilesEvalAliasreference(QdExecContext &ctx, QdStringRef path, QdStringRef &r_value);
void QdExecFilesEvalTempname(QdExecContext &ctx, QdStringRef &r_value);
void QdExecFilesEvalDiskspace(QdExecContext &ctx, double &r_value);
void QdExecFilesEvalDrivernames(QdExecContext &ctx, QdStringRef &r_value);
void QdExecFilesEvalVolumes(QdExecContext &ctx, QdStringRef &r_value);
// Whether a block of the size could be had, judged against the machine's memory and swap
// without allocating any of it.
void QdExecEngineEvalHasmemory(QdExecContext &ctx, double bytes, bool &r_value);

// A system without a registry, resource forks or media control: each checks its permission,
// puts "not supported" into the result and answers empty (false for the registry writes).
void QdExecSystemEvalRegistryNotSupported(QdExecContext &ctx, bool writes);
void QdExecFilesEvalResourceNotSupported(QdExecContext &ctx);
void QdExecMultimediaEvalMcisendstring(QdExecContext &ctx, QdStringRef command,
                                       QdStringRef &r_value);
