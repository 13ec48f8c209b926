// The system and date modules. Quitting does not end the process under the program: it asks
// the program's services, which let the running handlers return and shut down in order.
#include "vm/stdlib/system.h"

#include <time.h>

#include "vm/stdlib/stdlib_services.h"
#include "vm/stdlib/stdlib_shim.h"

namespace {

// The automatic reference gives up this function's hold on the number on return, whether or not
// the push succeeded.
bool NumberInto(QdProperListRef list, double value) {
  QdAutoRef<QdNumberRef> number;
  return QdNumberCreateWithReal(value, &number) && QdProperListPushElementOntoBack(list, number);
}

// Shared by the local and the universal date, which differ only in the fields and the offset they
// pass in.
bool DateList(const struct tm &fields, double offset, QdProperListRef *r_date) {
  QdProperListRef list;
  if (!QdProperListCreateMutable(&list)) return false;
  // struct tm counts years from 1900 and months from 0, so March 2024 arrives as 124 and 2 and
  // leaves as 2024 and 3. The other fields need no shift. The order here is the order in the list,
  // which scripts read by position.
  const double values[] = {fields.tm_year + 1900.0,
                           fields.tm_mon + 1.0,
                           double(fields.tm_mday),
                           double(fields.tm_hour),
                           double(fields.tm_min),
                           double(fields.tm_sec),
                           offset};
  for (double value : values) {
    if (!NumberInto(list, value)) {
      // A partly filled list is given up, and r_date is not written.
      QdValueRelease(list);
      return false;
    }
  }
  // The list was mutable only for filling; the caller gets the finished copy, and the working list
  // is consumed.
  return QdProperListCopyAndRelease(list, r_date);
}

}  // namespace

extern "C" {

// The lower-case name of the system the program runs on.
bool QdSystemExecGetOperatingSystem(QdStringRef *r_platform) {
  *r_platform = static_cast<QdStringRef>(QdValueRetain(QdSTR("linux")));
  return true;
}

bool QdSystemExecGetArchitecture(QdStringRef *r_platform) {
  return QdSInfoGetArchitecture(r_platform);
}

// The result tells how the request went, not that the program has ended, so callers must expect
// control to come back. gStdlibServices has to be set before a script can get here.
bool QdSystemExecRequestQuit(int32_t status) {
  return gStdlibServices->quit(status);
}

bool QdSystemExecGetCommandName(QdStringRef *r_name) {
  return QdSCommandLineGetName(r_name);
}

bool QdSystemExecGetCommandArguments(QdProperListRef *r_arguments) {
  return QdSCommandLineGetArguments(r_arguments);
}

// The code is handed out unsigned, so a negative one would wrap: -1 reads as 4294967295.
bool QdSystemEvalErrorCode(uint32_t *r_code) {
  *r_code = static_cast<uint32_t>(QdSErrorGetCode());
  return true;
}

bool QdSystemEvalErrorDescription(QdStringRef *r_description) {
  return QdSErrorGetDescription(r_description);
}

// The offset is the zone's standard one, whether or not daylight saving applies now.
bool QdDateExecGetLocalDate(QdProperListRef *r_date) {
  time_t now = time(nullptr);
  struct tm fields;
  // localtime_r is not required to set the global timezone that is read below, so tzset has to
  // come first.
  tzset();
  if (localtime_r(&now, &fields) == nullptr) return QdErrorThrowGeneric(QdSTR("no local time"));
  // timezone counts seconds west of UTC: five hours behind gives 18000, one hour ahead gives
  // -3600.
  return DateList(fields, double(timezone), r_date);
}

bool QdDateExecGetUniversalDate(QdProperListRef *r_date) {
  time_t now = time(nullptr);
  struct tm fields;
  if (gmtime_r(&now, &fields) == nullptr) return QdErrorThrowGeneric(QdSTR("no universal time"));
  return DateList(fields, 0, r_date);
}

// The wall clock can be set back or forward while the program runs, so the difference of two
// results is not a reliable duration.
bool QdDateExecGetUniversalTime(double *r_seconds) {
  struct timespec now;
  // The integer division below drops what is finer than 100 nanoseconds: 123456789 becomes
  // 1234567, which adds 0.1234567 seconds.
  clock_gettime(CLOCK_REALTIME, &now);
  *r_seconds = double(now.tv_sec) + double(now.tv_nsec / 100) / 1e7;
  return true;
}

}  // extern "C"

extern "C" const uint8_t kQdStdlibSystemModuleImage[];
extern "C" const size_t kQdStdlibSystemModuleImageSize;
extern "C" const uint8_t kQdStdlibDateModuleImage[];
extern "C" const size_t kQdStdlibDateModuleImageSize;

// QdSErrorReset is listed directly, with no wrapper in this file, next to the two handlers that
// read the error it resets.
#define QD_SYSTEM_HANDLERS(X)        \
  X(QdSystemExecGetOperatingSystem)  \
  X(QdSystemExecGetArchitecture)     \
  X(QdSystemExecRequestQuit)         \
  X(QdSystemExecGetCommandName)      \
  X(QdSystemExecGetCommandArguments) \
  X(QdSErrorReset)                   \
  X(QdSystemEvalErrorCode)           \
  X(QdSystemEvalErrorDescription)

#define QD_DATE_HANDLERS(X)     \
  X(QdDateExecGetLocalDate)     \
  X(QdDateExecGetUniversalDate) \
  X(QdDateExecGetUniversalTime)

namespace system_module {
// Two modules are defined in this file, and a namespace for each keeps the names of the two
// expansions apart.
QD_STDLIB_DEFINE_MODULE("com.zortavel.system", kQdStdlibSystemModuleImage, QD_SYSTEM_HANDLERS,
                        QdStdlibInitializeNothing, QdStdlibFinalizeNothing)
}  // namespace system_module

namespace date_module {
QD_STDLIB_DEFINE_MODULE("com.zortavel.date", kQdStdlibDateModuleImage, QD_DATE_HANDLERS,
                        QdStdlibInitializeNothing, QdStdlibFinalizeNothing)
}  // namespace date_module
