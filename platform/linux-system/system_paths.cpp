// Path conversion and resolution.
#include "platform/linux-system/system_paths.h"

#include <unistd.h>

#include <cstdlib>
#include <vector>

std::string QdOsNativePathOf(QdStringRef path) {
  char *utf8 = nullptr;
  if (path == nullptr || !QdStringConvertToUTF8String(path, &utf8)) {
    QdErrorReset();
    return std::string();
  }
  std::string result(utf8);
  QdMemoryDeallocate(utf8);
  return result;
}

QdStringRef QdOsStringFromNative(const std::string &path) {
  QdStringRef string = nullptr;
  if (!QdStringCreateWithBytes(reinterpret_cast<const uint8_t *>(path.data()),
                               uint32_t(path.size()), kQdStringEncodingUTF8, false, &string)) {
    QdErrorReset();
    return nullptr;
  }
  return string;
}

bool QdOsResolveNativePath(const std::string &path, std::string *r_path) {
  if (!path.empty() && path[0] == '/') {
    *r_path = path;
    return true;
  }
  char *folder = getcwd(nullptr, 0);
  if (folder == nullptr) return false;
  std::string base(folder);
  free(folder);
  *r_path = path.empty() ? base : (base == "/" ? "/" + path : base + "/" + path);
  return true;
}

std::string QdOsFoldPath(const std::string &path) {
  std::vector<std::string> steps;
  size_t at = 0;
  while (at <= path.size()) {
    size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    std::string step = path.substr(at, end - at);
    if (step == "..") {
      if (!steps.empty()) steps.pop_back();
    } else if (!step.empty() && step != ".") {
      steps.push_back(step);
    }
    at = end + 1;
  }
  std::string result;
  for (const std::string &step : steps) result += "/" + step;
  return result.empty() ? "/" : result;
}

bool QdOsResolvePath(QdStringRef path, QdStringRef *r_path) {
  std::string resolved = QdOsResolvedNativePath(path);
  if (resolved.empty()) return false;
  QdStringRef result = QdOsStringFromNative(resolved);
  if (result == nullptr) return false;
  *r_path = result;
  return true;
}

std::string QdOsResolvedNativePath(QdStringRef path) {
  std::string native = QdOsNativePathOf(path), absolute;
  if (path == nullptr || (native.empty() && !QdStringIsEmpty(path)) ||
      !QdOsResolveNativePath(native, &absolute))
    return std::string();
  return QdOsFoldPath(absolute);
}
