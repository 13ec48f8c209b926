// The program entry: the command line and the environment as string arrays, the engine run on
// a fiber whose stack a script can resize, and shutdown on the thread's own stack.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/app/engine.h"
#include "engine/app/fiber.h"
#include "engine/app/globals.h"
#include "engine/app/script_globals.h"

namespace {

constexpr uint32_t kQdMinimumStackReserve = 65536;
constexpr uint32_t kQdStackRetryStep = 1048576;

QdFiber *gMainFiber = nullptr;

struct QdEngineStartupRecord {
  int argument_count;
  const QdStringRef *arguments;
  const QdStringRef *environment;
  bool succeeded;
};

void StartupFiber(void *argument) {
  auto *record = static_cast<QdEngineStartupRecord *>(argument);
  gErrnoLocation = &errno;
  record->succeeded =
      QdEngineInitialize(record->argument_count, record->arguments, record->environment);
  QdFiberExitTo(gMainFiber);
}

void LoopFiber(void *) {
  int stack_base;
  gEngineSettings.stackBase = &stack_base;
  gErrnoLocation = &errno;
  // A step always completes before the fiber is replaced.
  while (gQuitRequested == 0) {
    QdEngineLoopStep();
    if (gStackSize != gWantedStackSize || gQuitRequested != 0) break;
  }
  QdFiberExitTo(gMainFiber);
}

// The failure report: one line on the standard error stream (there is no message box to show
// without a display), then the process ends with -1.
[[noreturn]] void ReportStartupFailure() {
  std::string text = "unknown reason";
  QdValueRef result = nullptr;
  if (QdEngineCopyResult(&result) && QdValueGetTypeCode(result) == kQdValueTypeCodeString &&
      !QdStringIsEmpty(static_cast<QdStringRef>(result))) {
    char *utf8 = nullptr;
    if (QdStringConvertToUTF8String(static_cast<QdStringRef>(result), &utf8)) text = utf8;
    QdMemoryDeallocate(utf8);
  }
  QdValueRelease(result);
  fprintf(stderr, "ERROR: %s: %s\n", "Initialization Error", text.c_str());
  fflush(stderr);
  exit(-1);
}

// The program's own path, from /proc/self/exe; argv[0] when that cannot be read.
std::string ProgramPath(const char *argument_zero) {
  std::vector<char> buffer(4096);
  ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (length > 0 && static_cast<size_t>(length) < buffer.size())
    return std::string(buffer.data(), static_cast<size_t>(length));
  return argument_zero != nullptr ? argument_zero : "";
}

bool MakeString(const char *text, QdStringRef *r_string) {
  return QdStringCreateWithBytes(reinterpret_cast<const uint8_t *>(text),
                                 static_cast<uint32_t>(strlen(text)), kQdStringEncodingUTF8, false,
                                 r_string);
}

// The string values of a null-terminated or counted list of texts; releases them on scope exit.
class StringArray {
 public:
  ~StringArray() {
    for (QdStringRef string : strings_) QdValueRelease(string);
  }
  bool add(const char *text) {
    QdStringRef string = nullptr;
    // Bytes that are not UTF-8 are taken as native text.
    if (!MakeString(text, &string) && !QdStringCreateWithCString(text, &string)) return false;
    strings_.push_back(string);
    return true;
  }
  // A null entry after the last, for lists read up to null.
  const QdStringRef *terminated() {
    strings_.push_back(nullptr);
    return strings_.data();
  }
  const QdStringRef *data() const { return strings_.data(); }
  int count() const { return static_cast<int>(strings_.size()); }

 private:
  std::vector<QdStringRef> strings_;
};

}  // namespace

QdFiber *QdEngineCreateLoopFiber(QdFiberCreateFunction create) {
  uint32_t wanted =
      gWantedStackSize < kQdMinimumStackReserve ? kQdMinimumStackReserve : gWantedStackSize;
  gWantedStackSize = wanted;
  QdFiber *fiber = create(wanted, LoopFiber, nullptr);
  while (fiber == nullptr && wanted >= kQdStackRetryStep) {
    wanted -= kQdStackRetryStep;
    gWantedStackSize = wanted;
    fiber = create(wanted, LoopFiber, nullptr);
  }
  if (fiber == nullptr) return nullptr;
  gStackSize = wanted;
  const uint32_t limit =
      gStackSize > kQdMinimumStackReserve ? gStackSize - kQdMinimumStackReserve : 0;
  if (gEngineSettings.recursionLimit > limit) gEngineSettings.recursionLimit = limit;
  return fiber;
}

int QdEngineRun(int argc, const char *const *argv, const char *const *envp) {
  StringArray arguments, environment;
  if (!arguments.add(ProgramPath(argc > 0 ? argv[0] : nullptr).c_str())) return -1;
  for (int i = 1; i < argc; ++i)
    if (!arguments.add(argv[i])) return -1;
  for (const char *const *entry = envp; entry != nullptr && *entry != nullptr; ++entry)
    if (!environment.add(*entry)) return -1;

  gMainFiber = QdFiberConvertThread();
  if (gMainFiber == nullptr) return -1;
  QdEngineStartupRecord record = {arguments.count(), arguments.data(), environment.terminated(),
                                  false};
  QdFiber *startup = QdFiberCreate(gStackSize, StartupFiber, &record);
  if (startup == nullptr) return -1;
  QdFiberSwitch(startup);
  QdFiberDelete(startup);
  if (!record.succeeded) ReportStartupFailure();

  while (gQuitRequested == 0) {
    QdFiber *loop = QdEngineCreateLoopFiber(QdFiberCreate);
    if (loop == nullptr) exit(-1);
    QdFiberSwitch(loop);
    QdFiberDelete(loop);
  }

  int stack_base;
  gEngineSettings.stackBase = &stack_base;
  gErrnoLocation = &errno;
  const int32_t exit_code = QdEngineFinalize();
  QdFiberDelete(gMainFiber);
  gMainFiber = nullptr;
  return exit_code;
}
