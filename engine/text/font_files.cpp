// The list of font files in use, newest first. Each change rebuilds every platform font and
// has the open stacks resolve their fonts again.
#include "engine/text/font_files.h"

#include <vector>

#include "engine/stack/stack.h"
#include "foundation/foundation.h"
#include "platform/linux-ui/linux_ui.h"

namespace {

struct LoadedFontFile {
  QdAutoRef<QdStringRef> path;
  bool globally;
};

// Made on first use and kept for the process, so no value is released after the foundation
// has stopped.
std::vector<LoadedFontFile> &LoadedFiles() {
  static std::vector<LoadedFontFile> *files = new std::vector<LoadedFontFile>;
  return *files;
}

// Paths name files exactly: two spellings that differ in case are two files here.
std::vector<LoadedFontFile>::iterator FindLoaded(QdStringRef path) {
  std::vector<LoadedFontFile> &files = LoadedFiles();
  for (auto at = files.begin(); at != files.end(); ++at)
    if (QdStringIsEqualTo(at->path, path, kQdStringOptionCompareExact)) return at;
  return files.end();
}

QdFontFileCall gLoad = QdUiFontFileLoad;
QdFontFileCall gUnload = QdUiFontFileUnload;

void RefreshFonts() {
  QdFontReloadAll();
  gOpenStacks.refreshFonts();
}

}  // namespace

bool QdFontLoadFontFile(QdStringRef path, bool globally) {
  // The display registers fonts for this process only; asking for every program fails before
  // a file already in use is let go.
  if (globally) return false;
  auto found = FindLoaded(path);
  if (found != LoadedFiles().end()) {
    if (found->globally == globally) return true;
    if (!QdFontUnloadFontFile(path)) return false;
  }
  if (!gLoad(path, globally)) return false;
  LoadedFiles().insert(LoadedFiles().begin(),
                       LoadedFontFile{QdAutoRef<QdStringRef>::Retained(path), globally});
  RefreshFonts();
  return true;
}

bool QdFontUnloadFontFile(QdStringRef path) {
  auto found = FindLoaded(path);
  if (found == LoadedFiles().end()) return true;
  if (!gUnload(path, found->globally)) return false;
  LoadedFiles().erase(found);
  RefreshFonts();
  return true;
}

bool QdFontIsFontFileInUse(QdStringRef path) {
  return FindLoaded(path) != LoadedFiles().end();
}

bool QdFontListLoadedFontFiles(uint32_t *r_count, QdStringRef **r_paths) {
  const std::vector<LoadedFontFile> &files = LoadedFiles();
  QdStringRef *paths = nullptr;
  if (!files.empty() && !QdMemoryNewZeroedArray(uint32_t(files.size()), sizeof(QdStringRef),
                                                reinterpret_cast<void **>(&paths)))
    return false;
  for (size_t i = 0; i < files.size(); i++)
    paths[i] = static_cast<QdStringRef>(QdValueRetain(files[i].path.get()));
  *r_count = uint32_t(files.size());
  *r_paths = paths;
  return true;
}

void QdFontFinalize() {
  std::vector<LoadedFontFile> &files = LoadedFiles();
  while (!files.empty()) {
    // The head goes whatever the display answers: one file that cannot be let go must not
    // keep shutdown waiting for ever.
    gUnload(files.front().path, files.front().globally);
    files.erase(files.begin());
    RefreshFonts();
  }
}

void QdFontFilesSetDisplayCalls(QdFontFileCall load, QdFontFileCall unload) {
  gLoad = load != nullptr ? load : QdUiFontFileLoad;
  gUnload = unload != nullptr ? unload : QdUiFontFileUnload;
}
