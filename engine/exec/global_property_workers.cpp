// Workers of the global properties of secure mode, the security categories, the library
// mapping and the server output settings. Security can only tighten while the engine runs:
// secure mode is only ever raised and a permission write only removes permissions. The library
// mapping redirects library loads, so it takes only absolute paths inside the program's folder
// or a folder the engine was configured with.
#include "engine/exec/global_property_workers.h"

#include <string.h>

#include <string>
#include <vector>

#include "engine/app/engine.h"
#include "engine/app/globals.h"
#include "engine/object/properties/properties.h"
#include "foundation/api/auto_ref.h"

uint32_t gOutputTextEncoding = 0;
uint32_t gOutputLineEndings = 0;
uint32_t gErrorMode = 0;

namespace {

enum : uint16_t {
  kErrorCannotSetGlobal = 448,
  kErrorLibraryNotMapped = 907,
};

enum : uint32_t {
  kPropertySecureMode = 145,
  kPropertySecurityPermissions = 621,
  kPropertySecurityCategories = 622,
  kPropertyLibraryMapping = 746,
  kPropertyErrorMode = 197,
  kPropertyOutputLineEndings = 203,
  kPropertyOutputTextEncoding = 202,
};

QdArrayRef sLibraryMapping = nullptr;  // mutable, by caseless library name
std::vector<std::string> sLibraryFolders;

void GetSecureMode(QdExecContext *ctx, void *reference, void *r_value) {
  *(bool *)r_value = gSecureMode;
}

// Raising secure mode denies every category; lowering it is refused.
void SetSecureMode(QdExecContext *ctx, void *reference, const void *value) {
  bool on = *(const bool *)value;
  if (!on) {
    if (gSecureMode) ctx->throwError(kErrorCannotSetGlobal);
    return;
  }
  gSecureMode = true;
  QdSecureDeny(kQdSecureAll);
}

void GetSecurityCategories(QdExecContext *ctx, void *reference, void *r_value) {
  *(uint32_t *)r_value = kQdSecureAll;
}

void GetSecurityPermissions(QdExecContext *ctx, void *reference, void *r_value) {
  *(uint32_t *)r_value = kQdSecureAll & ~gSecurityDenied;
}

// Every category missing from the set becomes denied; denied categories stay denied.
void SetSecurityPermissions(QdExecContext *ctx, void *reference, const void *value) {
  QdSecureDeny(kQdSecureAll & ~*(const uint32_t *)value);
}

std::string Utf8(QdStringRef string) {
  char *chars = nullptr;
  if (!QdStringConvertToUTF8String(string, &chars)) return std::string();
  std::string text(chars);
  QdMemoryDeallocate(chars);
  return text;
}

// An absolute path with no empty, "." or ".." step, so the prefix test below cannot be escaped
// by walking up out of the folder.
bool IsPlainAbsolutePath(const std::string &path) {
  if (path.size() < 2 || path[0] != '/') return false;
  size_t start = 1;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string step = path.substr(start, end - start);
    if (step.empty() || step == "." || step == "..") return false;
    start = end + 1;
  }
  return true;
}

bool IsInsideFolder(const std::string &path, std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder.empty() || folder[0] != '/') return false;
  if (folder == "/") return true;
  return path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 &&
         path[folder.size()] == '/';
}

bool IsAllowedLibraryPath(QdStringRef target) {
  std::string path = Utf8(target);
  if (!IsPlainAbsolutePath(path)) return false;
  if (gEngineFolder != nullptr && IsInsideFolder(path, Utf8(gEngineFolder))) return true;
  for (const std::string &folder : sLibraryFolders)
    if (IsInsideFolder(path, folder)) return true;
  return false;
}

void GetLibraryMapping(QdExecContext *ctx, void *reference, void *r_value) {
  QdStringRef path = QdExecEngineGetLibraryMapping(QdNameRef(reference));
  if (path == nullptr) {
    ctx->throwError(kErrorLibraryNotMapped, QdValueRef(reference));
    return;
  }
  *(QdStringRef *)r_value = QdStringRef(QdValueRetain(path));
}

// The empty text removes the mapping; a path outside the allowed folders is refused like a
// store that fails.
void SetLibraryMapping(QdExecContext *ctx, void *reference, const void *value) {
  QdNameRef name = QdNameRef(reference);
  QdStringRef path = *(const QdStringRef *)value;
  if (sLibraryMapping == nullptr && !QdArrayCreateMutable(&sLibraryMapping)) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  if (path == nullptr || QdStringIsEmpty(path)) {
    QdArrayRemoveValue(sLibraryMapping, false, name);
    return;
  }
  if (!IsAllowedLibraryPath(path)) {
    ctx->throwError(kErrorLibraryNotMapped, path);
    return;
  }
  if (!QdArrayStoreValue(sLibraryMapping, false, name, path)) ctx->setStatus(kQdExecStatusError);
}

template <uint32_t *kSetting>
void GetSetting(QdExecContext *ctx, void *reference, void *r_value) {
  *(uint32_t *)r_value = *kSetting;
}

template <uint32_t *kSetting>
void SetSetting(QdExecContext *ctx, void *reference, const void *value) {
  *kSetting = *(const uint32_t *)value;
}

}  // namespace

bool QdExecEngineAddLibraryFolder(QdStringRef folder) {
  sLibraryFolders.push_back(Utf8(folder));
  return true;
}

void QdExecEngineClearLibraryState() {
  sLibraryFolders.clear();
  if (sLibraryMapping != nullptr) QdValueRelease(sLibraryMapping);
  sLibraryMapping = nullptr;
}

QdStringRef QdExecEngineGetLibraryMapping(QdNameRef name) {
  QdValueRef path = nullptr;
  if (sLibraryMapping == nullptr || !QdArrayFetchValue(sLibraryMapping, false, name, &path))
    return nullptr;
  return QdStringRef(path);
}

void QdExecGlobalPropertiesInitialize() {
  QdGlobalPropertyInstall(kPropertySecureMode, false, false, GetSecureMode, SetSecureMode,
                          nullptr);
  QdGlobalPropertyInstall(kPropertySecurityCategories, false, false, GetSecurityCategories,
                          nullptr, nullptr);
  QdGlobalPropertyInstall(kPropertySecurityPermissions, false, false, GetSecurityPermissions,
                          SetSecurityPermissions, nullptr);
  QdGlobalPropertyInstall(kPropertyLibraryMapping, false, true, GetLibraryMapping,
                          SetLibraryMapping, nullptr);
  QdGlobalPropertyInstall(kPropertyOutputTextEncoding, false, false,
                          GetSetting<&gOutputTextEncoding>, SetSetting<&gOutputTextEncoding>,
                          nullptr);
  QdGlobalPropertyInstall(kPropertyOutputLineEndings, false, false,
                          GetSetting<&gOutputLineEndings>, SetSetting<&gOutputLineEndings>,
                          nullptr);
  QdGlobalPropertyInstall(kPropertyErrorMode, false, false, GetSetting<&gErrorMode>,
                          SetSetting<&gErrorMode>, nullptr);
}
