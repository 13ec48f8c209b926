// File, folder and process existence through the platform layer.
#include "engine/commands/exec_files_exist.h"

#include "platform/linux-system/linux_system.h"

namespace {

// Answers whether a file, folder or process exists. The file and folder tests share Exists, where
// flag 1 asks for a file and 0 for a folder, and comparing with `negated` flips the answer: found
// with negated true gives false. When permission is refused r_result is left unwritten, so callers
// must check the context's status first.
void Exists(QdExecContext &ctx, QdStringRef path, uint32_t file_flag, bool negated,
            bool &r_result) {
  if (!ctx.ensureDiskAllowed()) return;
  r_result = QdOsFileExists(path, file_flag) != negated;
}

}  // namespace

void QdExecFilesEvalThereIsAFile(QdExecContext &ctx, QdStringRef path, bool &r_result) {
  Exists(ctx, path, 1, false, r_result);
}

void QdExecFilesEvalThereIsNotAFile(QdExecContext &ctx, QdStringRef path, bool &r_result) {
  Exists(ctx, path, 1, true, r_result);
}

void QdExecFilesEvalThereIsAFolder(QdExecContext &ctx, QdStringRef path, bool &r_result) {
  Exists(ctx, path, 0, false, r_result);
}

void QdExecFilesEvalThereIsNotAFolder(QdExecContext &ctx, QdStringRef path, bool &r_result) {
  Exists(ctx, path, 0, true, r_result);
}

void QdExecFilesEvalThereIsAProcess(QdExecContext &ctx, QdStringRef name, bool &r_result) {
  if (!ctx.ensureProcessAllowed()) return;
  QdAutoRef<QdNameRef> key;
  // QdProcessFind also reports a position, which is not needed here.
  uint16_t index = 0;
  if (!QdNameCreate(name, &key)) {
    // Drops the pending library error, so the failure is reported through the context's status
    // alone.
    QdErrorReset();
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  r_result = QdProcessFind(key, &index);
}

void QdExecFilesEvalThereIsNotAProcess(QdExecContext &ctx, QdStringRef name, bool &r_result) {
  QdExecFilesEvalThereIsAProcess(ctx, name, r_result);
  // Flipped only after success, since on an error r_result was never written.
  if (!ctx.hasError()) r_result = !r_result;
}
