// The desktop interface: the registry and media command strings, which this platform does not
// have (they answer "not supported"), and re-basing the clock. The registry's key-path
// splitter, value types and value shaping are kept as pure functions, so the texts scripts
// pass are checked the same way everywhere. The DNS server list comes from resolv.conf.
#pragma once

#include <string>
#include <vector>

#include "foundation/foundation.h"

class QdSystemDesktopInterface {
 public:
  virtual bool sendMciString(QdStringRef command, QdStringRef *r_result, bool *r_error);
  virtual bool queryRegistry(QdStringRef key, QdValueRef *r_value, QdStringRef *r_type,
                             QdStringRef *r_error);
  virtual bool setRegistry(QdStringRef key, QdValueRef value, uint32_t type,
                           QdStringRef *r_error);
  virtual bool deleteRegistry(QdStringRef key, QdStringRef *r_error);
  virtual bool listRegistry(QdStringRef key, QdListRef *r_list, QdStringRef *r_error);
  virtual void resetTime();
};

// A key path split at its first "\" (root and rest) or into root, subkey and value name.
struct QdRegistryPath {
  std::u16string root, subkey, value_name;
  bool has_subkey = false;
  bool has_value_name = false;
};
QdRegistryPath QdRegistrySplitRootAndRest(const std::u16string &path);
QdRegistryPath QdRegistrySplitValuePath(const std::u16string &path);
// Whether a root names one of the registry's root keys (caselessly).
bool QdRegistryRootIsKnown(const std::u16string &root);
// "no key", "bad key" or "bad key specified" for a path a query or a setting cannot use; null
// for a usable one.
const char *QdRegistryCheckQueryPath(const QdRegistryPath &path);
const char *QdRegistryCheckSetPath(const QdRegistryPath &path);
// Value type names and numbers: an unknown name is 1 (a string), an unknown number "".
uint32_t QdRegistryTypeFromName(QdStringRef name);
const char *QdRegistryTypeToName(uint32_t type);
// A multi-string value's text: its trailing NULs become exactly one.
std::u16string QdRegistryShapeMultiString(const std::u16string &text);

// The name servers of resolv.conf text, in order.
std::vector<std::string> QdResolvConfParse(const std::string &text);

// The engine's registry functions: "not supported" goes to the error text when no desktop
// interface answers, and a registry that is missing answers so itself.
bool QdOsQueryRegistry(QdStringRef key, QdValueRef *r_value, QdStringRef *r_type,
                       QdStringRef *r_error);
bool QdOsSetRegistry(QdStringRef key, QdValueRef value, uint32_t type, QdStringRef *r_error);
bool QdOsDeleteRegistry(QdStringRef key, QdStringRef *r_error);
bool QdOsListRegistry(QdStringRef key, QdListRef *r_list, QdStringRef *r_error);
bool QdOsSendMciString(QdStringRef command, QdStringRef *r_result, bool *r_error);
void QdOsResetTime();
