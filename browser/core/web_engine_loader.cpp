// The factory row of the web-engine back end. The back end is a shared object beside the
// program, opened on first use, so the program itself never links the web engine; it stays
// loaded for the rest of the process, as a GUI toolkit cannot be unloaded.
#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <string>

#include "browser/core/browser_library.h"

namespace {

constexpr const char *kBackEndFile = "libquaverline-webkit.so";
constexpr const char *kBackEndEntry = "QdWebKitBrowserFactoryCreate";

std::string gBackEndFolder;
QdBrowserFactoryCreateFunction gBackEndCreate = nullptr;

std::string ProgramFolder() {
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return std::string();
  std::string text(path, size_t(length));
  size_t slash = text.rfind('/');
  return slash == std::string::npos ? std::string() : text.substr(0, slash);
}

bool LoadBackEnd() {
  if (gBackEndCreate != nullptr) return true;
  std::string folder = gBackEndFolder.empty() ? ProgramFolder() : gBackEndFolder;
  // Only a full path: the system's library search and the current folder are never used.
  if (folder.empty() || folder[0] != '/') return false;
  std::string path = folder + "/" + kBackEndFile;
  void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return false;
  void *entry = dlsym(handle, kBackEndEntry);
  if (entry == nullptr) {
    dlclose(handle);
    return false;
  }
  gBackEndCreate = reinterpret_cast<QdBrowserFactoryCreateFunction>(entry);
  return true;
}

}  // namespace

bool QdBrowserWebEngineFactoryCreate(QdBrowserFactoryRef *r_factory) {
  return LoadBackEnd() && gBackEndCreate(r_factory);
}

void QdBrowserLibrarySetBackEndFolder(const char *folder) {
  gBackEndFolder = folder != nullptr ? folder : "";
}
