// Value-type predicates, the stack-file version type and the library mapping (see
// exec_value_types.h).
#include "engine/exec/exec_value_types.h"

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "engine/app/engine.h"
#include "engine/exec/exec_array_encoding.h"
#include "foundation/api/auto_ref.h"

// Answers type questions about script values, converts version numbers to and from text, and keeps
// the table that redirects library loads. The type tests read the stored type and convert nothing,
// so text that looks like a number is still text. The table and its list of permitted folders are
// shared by the whole program: folders have to be added before paths inside them can be mapped, a
// load then looks up its "./" name, and a reset drops both.
bool QdExecEngineEvalIsStrictlyNothing(QdValueRef value) {
  return QdValueGetTypeCode(value) == kQdValueTypeCodeNull;
}
bool QdExecEngineEvalIsStrictlyABoolean(QdValueRef value) {
  return QdValueGetTypeCode(value) == kQdValueTypeCodeBoolean;
}
// The type code is tested first because the cast to a number is valid only for number values;
// integers and reals share that code.
bool QdExecEngineEvalIsStrictlyAnInteger(QdValueRef value) {
  return QdValueGetTypeCode(value) == kQdValueTypeCodeNumber &&
         QdNumberIsInteger(static_cast<QdNumberRef>(value));
}
bool QdExecEngineEvalIsStrictlyAReal(QdValueRef value) {
  return QdValueGetTypeCode(value) == kQdValueTypeCodeNumber &&
         QdNumberIsReal(static_cast<QdNumberRef>(value));
}
// Names count as strings, since they are text with a type code of their own.
bool QdExecEngineEvalIsStrictlyAString(QdValueRef value) {
  QdValueTypeCode code = QdValueGetTypeCode(value);
  return code == kQdValueTypeCodeString || code == kQdValueTypeCodeName;
}
bool QdExecEngineEvalIsStrictlyABinaryString(QdValueRef value) {
  return QdValueGetTypeCode(value) == kQdValueTypeCodeData;
}
bool QdExecEngineEvalIsStrictlyAnArray(QdValueRef value) {
  return QdValueGetTypeCode(value) == kQdValueTypeCodeArray;
}

bool QdStackFileVersionParse(QdExecContext &ctx, QdValueRef value, uint32_t &r_version) {
  QdAutoRef<QdStringRef> text;
  if (!ctx.convertToString(value, &text) || !QdStackFileVersionParseText(text, r_version)) {
    ctx.throwError(kQdExecErrorBadStackFileVersion);
    return false;
  }
  return true;
}

// The thousands, hundreds and tens become the parts: 2750 gives 2, 750 / 100 = 7 and 50 / 10 = 5.
// The units digit is not shown, so 2755 prints the same text.
bool QdStackFileVersionFormat(uint32_t version, QdStringRef *r_text) {
  char text[40];
  if (version % 100 == 0)
    snprintf(text, sizeof text, "%u.%u", version / 1000, version % 1000 / 100);
  else
    snprintf(text, sizeof text, "%u.%u.%u", version / 1000, version % 1000 / 100,
             version % 100 / 10);
  return QdStringCreateWithCString(text, r_text);
}

namespace {

// Null until the first mapping is set; readers test for that before any lookup.
QdArrayRef gLibraryMapping = nullptr;
// Holds normalized paths only, without a trailing slash except for the root itself, as
// InsideFolder expects.
std::vector<std::string> gLibraryFolders;

// The path with "." and ".." resolved lexically; false when it is not absolute or climbs above
// the root, so "/lib/../etc" cannot pass as inside "/lib".
bool NormalizedAbsolute(const std::string &path, std::string &r_path) {
  if (path.empty() || path[0] != '/') return false;
  std::vector<std::string> parts;
  size_t start = 1;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    if (part == "..") {
      // Climbing above the root is refused rather than clamped to it. Within the path it just
      // drops a part: "/lib/./a/../b" becomes "/lib/b".
      if (parts.empty()) return false;
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  r_path.clear();
  for (const std::string &part : parts) r_path += "/" + part;
  if (r_path.empty()) r_path = "/";
  return true;
}

bool InsideFolder(const std::string &normal, const std::string &folder) {
  // The root needs its own case: the separator test below would look for a second slash in "/a"
  // and fail.
  if (folder == "/") return true;
  // The slash after the prefix keeps "/library/x" out of "/lib". The folder itself does not count
  // as inside, because the path must be longer.
  return normal.size() > folder.size() && normal.compare(0, folder.size(), folder) == 0 &&
         normal[folder.size()] == '/';
}

// The program's own folder is always allowed; the configured folders add to it.
bool InsideAllowedFolder(QdStringRef value) {
  std::string path, normal;
  // An embedded NUL is refused because a C-style call would stop there and use a different path
  // from the one checked.
  if (!QdExecCopyUtf8(value, path) || path.find('\0') != std::string::npos ||
      !NormalizedAbsolute(path, normal))
    return false;
  std::string engine_folder, engine_normal;
  if (gEngineFolder != nullptr && QdExecCopyUtf8(gEngineFolder, engine_folder) &&
      NormalizedAbsolute(engine_folder, engine_normal) && InsideFolder(normal, engine_normal))
    return true;
  for (const std::string &folder : gLibraryFolders)
    if (InsideFolder(normal, folder)) return true;
  return false;
}

}  // namespace

bool QdLibraryMappingAllowFolder(QdStringRef folder) {
  std::string path, normal;
  if (!QdExecCopyUtf8(folder, path) || !NormalizedAbsolute(path, normal)) return false;
  // Stores the normal form, since InsideFolder compares text and a folder kept as "/lib/" would
  // match nothing.
  gLibraryFolders.push_back(normal);
  return true;
}

void QdLibraryMappingReset() {
  QdValueRelease(gLibraryMapping);
  gLibraryMapping = nullptr;
  gLibraryFolders.clear();
}

// The lookup ignores case, as in the setter and the resolver; the three must agree or mapped names
// are missed. On success the caller owns r_value.
void QdExecEngineGetQuvlibrarymapping(QdExecContext &ctx, QdNameRef key, QdStringRef &r_value) {
  QdValueRef value;
  QdAutoRef<QdStringRef> text;
  if (gLibraryMapping == nullptr || !QdArrayFetchValue(gLibraryMapping, false, key, &value) ||
      !ctx.convertToString(value, &text) || QdStringGetLength(text) == 0) {
    ctx.throwError(kQdExecErrorLibraryMapping);
    return;
  }
  r_value = text.take();
}

void QdExecEngineSetQuvlibrarymapping(QdExecContext &ctx, QdStringRef value, QdNameRef key) {
  // The value is stored as given; its normal form serves only the check. A refused path may leave
  // a newly made empty table, which redirects nothing.
  if ((gLibraryMapping == nullptr && !QdArrayCreateMutable(&gLibraryMapping)) ||
      !InsideAllowedFolder(value) || !QdArrayStoreValue(gLibraryMapping, false, key, value))
    ctx.throwError(kQdExecErrorLibraryMapping);
}

// With "lib" mapped to "/opt/lib", "./lib" yields "/opt/lib". Any failed step falls back to the
// path unchanged and raises no error. A mapped result belongs to the table, so it must be retained
// if it has to outlive a change or reset of the mapping.
QdStringRef QdLibraryMappingResolve(QdStringRef path) {
  uint32_t length = QdStringGetLength(path);
  // The length test also keeps length - 2 below from wrapping, as it is unsigned.
  if (gLibraryMapping == nullptr || length < 2) return path;
  QdAutoRef<QdStringRef> head, rest;
  std::string prefix;
  if (!QdStringCopySubstring(path, {0, 2}, &head) || !QdExecCopyUtf8(head, prefix) || prefix != "./")
    return path;
  QdAutoRef<QdNameRef> key;
  QdValueRef value;
  if (!QdStringCopySubstring(path, {2, length - 2}, &rest) || !QdNameCreate(rest, &key) ||
      !QdArrayFetchValue(gLibraryMapping, false, key, &value) ||
      QdValueGetTypeCode(value) != kQdValueTypeCodeString ||
      QdStringGetLength(static_cast<QdStringRef>(value)) == 0)
    return path;
  return static_cast<QdStringRef>(value);
}
