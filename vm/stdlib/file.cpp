// The file and stream modules. Every file handler asks the program's services first whether
// the disk may be used, so secure mode holds for extension code as it does for scripts; the
// rest is the system layer's, errors included.
#include "vm/stdlib/stdlib_errors.h"
#include "vm/stdlib/stdlib_services.h"
#include "vm/stdlib/stdlib_shim.h"
#include "vm/stdlib/system.h"

namespace {

bool EnsureDisk() {
  return gStdlibServices->allowsDisk() || QdStdlibThrow("disk access is not allowed");
}

}  // namespace

extern "C" {

bool QdFileExecGetContents(QdStringRef file, QdDataRef *r_contents) {
  return EnsureDisk() && QdSFileGetContents(file, r_contents);
}

bool QdFileExecSetContents(QdDataRef contents, QdStringRef file) {
  return EnsureDisk() && QdSFileSetContents(file, contents);
}

bool QdFileExecDeleteFile(QdStringRef file) {
  return EnsureDisk() && QdSFileDelete(file);
}

bool QdFileExecCreateDirectory(QdStringRef file) {
  return EnsureDisk() && QdSFileCreateDirectory(file);
}

bool QdFileExecDeleteDirectory(QdStringRef file) {
  return EnsureDisk() && QdSFileDeleteDirectory(file);
}

bool QdFileExecGetDirectoryEntries(QdStringRef directory, QdProperListRef *r_entries) {
  return EnsureDisk() && QdSFileGetDirectoryEntries(directory, r_entries);
}

bool QdStreamExecGetStandardOutput(QdStreamRef *r_stream) {
  return QdSStreamGetStandardOutput(r_stream);
}

bool QdStreamExecGetStandardError(QdStreamRef *r_stream) {
  return QdSStreamGetStandardError(r_stream);
}

bool QdStreamExecWriteToStream(QdDataRef buffer, QdStreamRef destination) {
  if (!QdStreamIsWritable(destination)) return QdStdlibThrow("stream is not writable");
  return QdStreamWrite(destination, QdDataGetBytePtr(buffer), QdDataGetLength(buffer));
}

void *QdStreamGetExtraBytesPtr(QdStreamRef stream) {
  return QdStreamGetState(stream);
}

}  // extern "C"

extern "C" const uint8_t kQdStdlibFileModuleImage[];
extern "C" const size_t kQdStdlibFileModuleImageSize;
extern "C" const uint8_t kQdStdlibStreamModuleImage[];
extern "C" const size_t kQdStdlibStreamModuleImageSize;

#define QD_FILE_HANDLERS(X)    \
  X(QdFileExecGetContents)     \
  X(QdFileExecSetContents)     \
  X(QdFileExecDeleteFile)      \
  X(QdFileExecCreateDirectory) \
  X(QdFileExecDeleteDirectory) \
  X(QdFileExecGetDirectoryEntries)

// The stream type's shim comes first: the module's Stream type binds to it.
#define QD_STREAM_HANDLERS(X)      \
  X(QdStreamTypeInfo)              \
  X(QdStreamExecGetStandardOutput) \
  X(QdStreamExecGetStandardError)  \
  X(QdStreamExecWriteToStream)

namespace file_module {
QD_STDLIB_DEFINE_MODULE("com.zortavel.file", kQdStdlibFileModuleImage, QD_FILE_HANDLERS,
                        QdStdlibInitializeNothing, QdStdlibFinalizeNothing)
}  // namespace file_module

namespace stream_module {
QD_STDLIB_DEFINE_MODULE("com.zortavel.stream", kQdStdlibStreamModuleImage, QD_STREAM_HANDLERS,
                        QdStdlibInitializeNothing, QdStdlibFinalizeNothing)
}  // namespace stream_module
