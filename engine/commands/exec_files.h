// The file routines of the execution library that scripts reach through statements: deleting
// a file or a folder, and renaming one.
#pragma once

#include "engine/script/script.h"

// Deletes the folder the path names (it must be empty), else the file; "can't delete that
// file" goes into the result when neither can be deleted, success clears it. Needs disk
// access (error 679 in secure mode).
void QdExecFilesDelete(QdExecContext &ctx, QdStringRef path);

// Renames or moves a file or a folder, never over an existing one; "can't rename file" goes into
// the result when it cannot, success clears it. Needs disk access.
void QdExecFilesRename(QdExecContext &ctx, QdStringRef from, QdStringRef to);
