// The system layer's start-up and shutdown, the thread's last system error and the processor
// architecture. The command line, files, streams, libraries and random data live beside it.
#include <errno.h>

#include "foundation/api/string.h"
#include "foundation/api/system.h"
#include "foundation/api/value.h"
#include "foundation/system/command_line.h"
#include "foundation/system/file_error.h"
#include "foundation/system/file_stream.h"
#include "foundation/system/library.h"

// Start-up order (stop at the first failure): command-line record, file error types, standard
// streams with their error types, library type. Shutdown releases them in the reverse order.

extern "C" {

bool QdSInitialize(void) {
  QdSCommandLineInitialize();
  if (!QdSFileErrorTypesCreate()) return false;
  if (!QdSStandardStreamsInitialize()) return false;
  if (!QdSLibraryTypeCreate()) return false;
  return true;
}

void QdSFinalize(void) {
  QdSLibraryTypeRelease();
  QdSStandardStreamsFinalize();
  QdSFileErrorTypesRelease();
  QdSCommandLineFinalize();
}

void QdSErrorReset(void) {
  errno = 0;
}

int32_t QdSErrorGetCode(void) {
  return errno;
}

bool QdSErrorGetDescription(QdStringRef *r_description) {
  int error_code = errno;
  if (error_code == 0) {
    *r_description = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
    return true;
  }
  return QdSErrorCreateDescription(error_code, r_description);
}

bool QdSInfoGetArchitecture(QdStringRef *r_architecture) {
  return QdStringCreateWithCString("x86_64", r_architecture);
}

}  // extern "C"
