// The existence tests of "there is a file", "there is a folder" and "there is a process", and
// their "there is no" forms. Each refuses in secure mode (679 for the disk, 681 for processes).
#pragma once

#include "engine/script/script.h"

void QdExecFilesEvalThereIsAFile(QdExecContext &ctx, QdStringRef path, bool &r_result);
void QdExecFilesEvalThereIsNotAFile(QdExecContext &ctx, QdStringRef path, bool &r_result);
void QdExecFilesEvalThereIsAFolder(QdExecContext &ctx, QdStringRef path, bool &r_result);
void QdExecFilesEvalThereIsNotAFolder(QdExecContext &ctx, QdStringRef path, bool &r_result);
void QdExecFilesEvalThereIsAProcess(QdExecContext &ctx, QdStringRef name, bool &r_result);
void QdExecFilesEvalThereIsNotAProcess(QdExecContext &ctx, QdStringRef name, bool &r_result);
