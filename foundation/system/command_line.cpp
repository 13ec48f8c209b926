// The command-line record: the command name, the arguments after it and the file name. The
// engine stores what its own parsing found; embedders can capture argv or the process's own
// command line instead.
#include "foundation/system/command_line.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "foundation/api/error.h"
#include "foundation/api/memory.h"
#include "foundation/api/proper_list.h"
#include "foundation/api/string.h"
#include "foundation/api/system.h"
#include "foundation/api/value.h"

namespace {

// This slot and the two below each own one reference to the value they hold. Null means nothing is
// stored, and the getters then answer with the empty string or empty list.
QdStringRef gCommandName = nullptr;
QdProperListRef gCommandArguments = nullptr;
// Set at most once; it lives as long as the process.
QdStringRef gCommandFilename = nullptr;

void QdSReplaceValue(QdValueRef *x_slot, QdValueRef value) {
  // The new value is retained before the old one is released, so storing the value the slot
  // already holds cannot drop its last reference in between.
  QdValueRef old = *x_slot;
  *x_slot = value != nullptr ? QdValueRetain(value) : nullptr;
  if (old != nullptr) QdValueRelease(old);
}

bool QdSCreateStringFromUTF8(const char *text, size_t count, QdStringRef *r_string) {
  // Checked before the narrowing cast below, which would otherwise turn a count of 4294967296 into
  // 0.
  if (count > UINT32_MAX) return QdErrorThrowOutOfMemory();
  return QdStringCreateWithBytes(reinterpret_cast<const uint8_t *>(text),
                                 static_cast<uint32_t>(count), kQdStringEncodingUTF8, false,
                                 r_string);
}

// Stores the first argument as the name and the rest as the arguments.
bool QdSStoreCommandLine(const std::vector<std::string> &arguments) {
  // Name and list are built completely in locals first, so a failure on the way leaves the stored
  // command line as it was.
  QdStringRef name;
  if (arguments.empty()) {
    // Retained so that the releases of name below balance in this branch as well.
    name = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
  } else if (!QdSCreateStringFromUTF8(arguments[0].data(), arguments[0].size(), &name)) {
    return false;
  }
  QdProperListRef list;
  if (!QdProperListCreateMutable(&list)) {
    QdValueRelease(name);
    return false;
  }
  for (size_t i = 1; i < arguments.size(); i++) {
    QdStringRef argument;
    bool pushed = QdSCreateStringFromUTF8(arguments[i].data(), arguments[i].size(), &argument);
    if (pushed) {
      pushed = QdProperListPushElementOntoBack(list, argument);
      // The reference from creation belongs to this loop, so it is dropped whether or not the push
      // succeeded.
      QdValueRelease(argument);
    }
    if (!pushed) {
      QdValueRelease(list);
      QdValueRelease(name);
      return false;
    }
  }
  QdProperListRef frozen;
  // The mutable list is consumed only on success; on failure it still has to be released here.
  if (!QdProperListCopyAndRelease(list, &frozen)) {
    QdValueRelease(list);
    QdValueRelease(name);
    return false;
  }
  // Nothing from here on can fail, so name and arguments change together. The slots take their own
  // references, hence the two releases after.
  QdSReplaceValue(reinterpret_cast<QdValueRef *>(&gCommandName), name);
  QdSReplaceValue(reinterpret_cast<QdValueRef *>(&gCommandArguments), frozen);
  QdValueRelease(name);
  QdValueRelease(frozen);
  return true;
}

// Either branch hands the caller a reference of its own to release.
bool QdSCopyStoredString(QdStringRef stored, QdStringRef *r_string) {
  if (stored == nullptr) {
    *r_string = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
    return true;
  }
  return QdStringCopy(stored, r_string);
}

}  // namespace

// Leaves gCommandFilename untouched, and so does finalizing, which only calls this.
void QdSCommandLineInitialize(void) {
  QdSReplaceValue(reinterpret_cast<QdValueRef *>(&gCommandName), nullptr);
  QdSReplaceValue(reinterpret_cast<QdValueRef *>(&gCommandArguments), nullptr);
}

void QdSCommandLineFinalize(void) {
  QdSCommandLineInitialize();
}

extern "C" {

// A count of zero stores an empty name and an empty list. Each entry read must be a non-null,
// NUL-ended text.
bool QdSCommandLineCapture(int count, const char *const *arguments) {
  std::vector<std::string> texts;
  for (int i = 0; i < count; i++) texts.emplace_back(arguments[i]);
  return QdSStoreCommandLine(texts);
}

bool QdSCommandLineCaptureWindows(void) {
  // The kernel keeps the process's arguments as NUL-ended texts, one after another.
  int fd = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::string contents;
  char buffer[4096];
  for (;;) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    // A read interrupted by a signal is retried, not taken for a failure.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      close(fd);
      if (got < 0) return false;
      break;
    }
    contents.append(buffer, static_cast<size_t>(got));
  }
  std::vector<std::string> texts;
  size_t start = 0;
  while (start < contents.size()) {
    // With "app\0-x\0\0", start goes 0, 4, 7 and gives "app", "-x" and an empty argument; at 8 the
    // loop ends, so the final NUL adds no extra entry.
    size_t end = contents.find('\0', start);
    // A last text without its NUL runs to the end of the contents.
    if (end == std::string::npos) end = contents.size();
    texts.emplace_back(contents, start, end - start);
    start = end + 1;
  }
  return QdSStoreCommandLine(texts);
}

bool QdSCommandLineSetName(QdStringRef name) {
  QdSReplaceValue(reinterpret_cast<QdValueRef *>(&gCommandName), name);
  return true;
}

// The list is retained rather than copied, so the slot shares the caller's object; null clears it.
bool QdSCommandLineSetArguments(QdProperListRef arguments) {
  QdSReplaceValue(reinterpret_cast<QdValueRef *>(&gCommandArguments), arguments);
  return true;
}

bool QdSCommandLineSetFilename(QdStringRef filename) {
  QdSReplaceValue(reinterpret_cast<QdValueRef *>(&gCommandFilename), filename);
  return true;
}

bool QdSCommandLineGetName(QdStringRef *r_name) {
  return QdSCopyStoredString(gCommandName, r_name);
}

bool QdSCommandLineGetFilename(QdStringRef *r_filename) {
  return QdSCopyStoredString(gCommandFilename, r_filename);
}

bool QdSCommandLineGetArguments(QdProperListRef *r_arguments) {
  if (gCommandArguments == nullptr) {
    *r_arguments = static_cast<QdProperListRef>(QdValueRetain(kQdEmptyProperList));
    return true;
  }
  return QdProperListCopy(gCommandArguments, r_arguments);
}

}  // extern "C"
