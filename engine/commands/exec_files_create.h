// The file routines of create: making a folder and making an alias (a symbolic link) of a file
// or folder. Both need disk access and report a failure by text in the result.
#pragma once

#include "engine/script/script.h"

// "can't create that folder" in the result when the folder cannot be made; success clears it.
void QdExecFilesCreateFolder(QdExecContext &ctx, QdStringRef path);
// "can't create that alias" in the result when the alias cannot be made.
void QdExecFilesCreateAlias(QdExecContext &ctx, QdStringRef target, QdStringRef alias);
