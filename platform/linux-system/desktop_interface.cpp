// The desktop interface on this platform, the registry path rules and resolv.conf.
#include "platform/linux-system/desktop_interface.h"

#include <sstream>

#include "platform/linux-system/system_host.h"
#include "platform/linux-system/system_layer.h"

namespace {

// Returns true once the text is stored. If the string can't be made, it resets the error state and
// returns false. True from the registry calls above this helper therefore means the refusal was
// delivered, not that anything was read or written.
bool SetNotSupported(QdStringRef *r_error) {
  return QdStringCreateWithCString("not supported", r_error) || (QdErrorReset(), false);
}

// Folds ASCII letters only, which is enough because the root names compared against are plain
// ASCII.
char16_t Fold(char16_t c) {
  return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
}

bool SameCaseless(const std::u16string &left, const char *right) {
  size_t i = 0;
  for (; i < left.size() && right[i] != '\0'; ++i)
    if (Fold(left[i]) != Fold(char16_t(uint8_t(right[i])))) return false;
  // Both must end together; otherwise "HKEY_LOCAL_MACHINE" would match as a mere prefix of
  // "HKEY_LOCAL_MACHINE_32".
  return i == left.size() && right[i] == '\0';
}

const char *const kRoots[] = {"HKEY_CLASSES_ROOT",     "HKEY_CURRENT_USER",
                              "HKEY_LOCAL_MACHINE",    "HKEY_LOCAL_MACHINE_32",
                              "HKEY_LOCAL_MACHINE_64", "HKEY_USERS",
                              "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG",
                              "HKEY_DYN_DATA"};

struct TypeRow {
  const char *name;
  uint32_t type;
};
// Searched in both directions, so row order matters: the first row with a number supplies its
// name. 4 gives "dword", not "dwordlittleendian", and 1 gives "string", not "sz".
const TypeRow kTypes[] = {{"binary", 3},       {"dword", 4},     {"dwordlittleendian", 4},
                          {"dwordbigendian", 5}, {"expandsz", 2}, {"link", 6},
                          {"multisz", 7},      {"none", 0},      {"resourcelist", 8},
                          {"string", 1},       {"sz", 1},        {"qword", 11},
                          {"qwordlittleendian", 11}};

}  // namespace

// The refusal text travels in the result, and *r_error marks it as an error.
bool QdSystemDesktopInterface::sendMciString(QdStringRef, QdStringRef *r_result, bool *r_error) {
  *r_error = true;
  return SetNotSupported(r_result);
}

// The value and type outputs are left untouched, so a caller can't rely on them being set here.
bool QdSystemDesktopInterface::queryRegistry(QdStringRef, QdValueRef *, QdStringRef *,
                                             QdStringRef *r_error) {
  return SetNotSupported(r_error);
}

bool QdSystemDesktopInterface::setRegistry(QdStringRef, QdValueRef, uint32_t,
                                           QdStringRef *r_error) {
  return SetNotSupported(r_error);
}

bool QdSystemDesktopInterface::deleteRegistry(QdStringRef, QdStringRef *r_error) {
  return SetNotSupported(r_error);
}

bool QdSystemDesktopInterface::listRegistry(QdStringRef, QdListRef *, QdStringRef *r_error) {
  return SetNotSupported(r_error);
}

void QdSystemDesktopInterface::resetTime() {
  QdOsClockReset();
}

QdRegistryPath QdRegistrySplitRootAndRest(const std::u16string &path) {
  QdRegistryPath result;
  size_t first = path.find(u'\\');
  // Without a backslash, first is npos and substr takes the whole path as the root.
  result.root = path.substr(0, first);
  if (first != std::u16string::npos) {
    result.subkey = path.substr(first + 1);
    // A trailing backslash, as in "HKEY_USERS\", counts as having no subkey.
    result.has_subkey = !result.subkey.empty();
  }
  return result;
}

// Cuts at the first and last backslash: "HKEY_USERS\a\b\c" gives root "HKEY_USERS", subkey "a\b"
// and value name "c".
QdRegistryPath QdRegistrySplitValuePath(const std::u16string &path) {
  QdRegistryPath result;
  size_t first = path.find(u'\\'), last = path.rfind(u'\\');
  result.root = path.substr(0, first);
  if (first == std::u16string::npos) return result;
  // Set even when the path ends in a backslash; the value name is then present but empty.
  result.has_value_name = true;
  result.value_name = path.substr(last + 1);
  // With a single backslash, as in "HKEY_USERS\v", what follows it is the value name and there is
  // no subkey.
  if (last != first) {
    result.has_subkey = true;
    result.subkey = path.substr(first + 1, last - first - 1);
  }
  return result;
}

bool QdRegistryRootIsKnown(const std::u16string &root) {
  for (const char *name : kRoots)
    if (SameCaseless(root, name)) return true;
  return false;
}

// The missing backslash is tested first, so a lone word answers "no key" whether or not it is a
// known root.
const char *QdRegistryCheckQueryPath(const QdRegistryPath &path) {
  if (!path.has_value_name) return "no key";
  if (!QdRegistryRootIsKnown(path.root)) return "bad key";
  return nullptr;
}

// Stricter than the query check: "HKEY_USERS\v" passes there but is "bad key specified" here,
// since it has no subkey.
const char *QdRegistryCheckSetPath(const QdRegistryPath &path) {
  if (!QdRegistryRootIsKnown(path.root)) return "bad key";
  if (!path.has_subkey) return "bad key specified";
  return nullptr;
}

// A null name also gives 1, so an omitted type means a string.
uint32_t QdRegistryTypeFromName(QdStringRef name) {
  if (name == nullptr) return 1;
  for (const TypeRow &row : kTypes)
    if (QdStringIsEqualToCString(name, row.name, kQdStringOptionCompareCaseless)) return row.type;
  return 1;
}

// Returns a string literal or a table entry, so the caller must not free it.
const char *QdRegistryTypeToName(uint32_t type) {
  for (const TypeRow &row : kTypes)
    if (row.type == type) return row.name;
  return "";
}

// Text without a trailing NUL is returned unchanged and gains none; "a" plus three NULs becomes
// "a" plus one. NULs between the strings are kept.
std::u16string QdRegistryShapeMultiString(const std::u16string &text) {
  std::u16string result = text;
  bool had_nul = false;
  while (!result.empty() && result.back() == u'\0') {
    result.pop_back();
    had_nul = true;
  }
  if (had_nul) result.push_back(u'\0');
  return result;
}

std::vector<std::string> QdResolvConfParse(const std::string &text) {
  std::vector<std::string> servers;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // Cuts a comment anywhere in the line, not only at its start.
    size_t comment = line.find_first_of("#;");
    if (comment != std::string::npos) line.resize(comment);
    std::istringstream words(line);
    std::string keyword, address;
    // Takes only the first word after the keyword, unvalidated; a line with no address adds
    // nothing.
    if (words >> keyword && keyword == "nameserver" && words >> address) servers.push_back(address);
  }
  return servers;
}

namespace {

QdSystemDesktopInterface gDesktop;

QdSystemDesktopInterface *Desktop() {
  return &gDesktop;
}

}  // namespace

// A null desktop gives the same answer and return value as the interface's own refusal, so callers
// handle one case.
bool QdOsQueryRegistry(QdStringRef key, QdValueRef *r_value, QdStringRef *r_type,
                       QdStringRef *r_error) {
  QdSystemDesktopInterface *desktop = Desktop();
  return desktop != nullptr ? desktop->queryRegistry(key, r_value, r_type, r_error)
                            : SetNotSupported(r_error);
}

bool QdOsSetRegistry(QdStringRef key, QdValueRef value, uint32_t type, QdStringRef *r_error) {
  QdSystemDesktopInterface *desktop = Desktop();
  return desktop != nullptr ? desktop->setRegistry(key, value, type, r_error)
                            : SetNotSupported(r_error);
}

bool QdOsDeleteRegistry(QdStringRef key, QdStringRef *r_error) {
  QdSystemDesktopInterface *desktop = Desktop();
  return desktop != nullptr ? desktop->deleteRegistry(key, r_error) : SetNotSupported(r_error);
}

bool QdOsListRegistry(QdStringRef key, QdListRef *r_list, QdStringRef *r_error) {
  QdSystemDesktopInterface *desktop = Desktop();
  return desktop != nullptr ? desktop->listRegistry(key, r_list, r_error)
                            : SetNotSupported(r_error);
}

bool QdOsSendMciString(QdStringRef command, QdStringRef *r_result, bool *r_error) {
  return Desktop()->sendMciString(command, r_result, r_error);
}

void QdOsResetTime() {
  QdSystemDesktopInterface *desktop = Desktop();
  if (desktop != nullptr) desktop->resetTime();
}
