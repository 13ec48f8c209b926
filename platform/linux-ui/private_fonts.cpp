// Private font files through fontconfig's application fonts and the graphics collection.
#include "platform/linux-ui/private_fonts.h"

#include <fontconfig/fontconfig.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "graphics/graphics.h"

namespace {

// The UTF-8 paths registered, in the order they came.
std::vector<std::string> gFontFiles;

bool Utf8Path(QdStringRef path, std::string *r_path) {
  char *text = nullptr;
  if (!QdStringConvertToUTF8String(path, &text)) return false;
  *r_path = text;
  QdMemoryDeallocate(text);
  return true;
}

const FcChar8 *FcText(const std::string &text) {
  return reinterpret_cast<const FcChar8 *>(text.c_str());
}

// A regular file whose first face fontconfig can read.
bool HoldsFace(const std::string &file) {
  struct stat st;
  if (stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  int count = 0;
  FcPattern *face = FcFreeTypeQuery(FcText(file), 0, nullptr, &count);
  if (face == nullptr) return false;
  FcPatternDestroy(face);
  return true;
}

// Fontconfig forgets application fonts only all at once: the others come back.
void ForgetFile(std::vector<std::string>::iterator found) {
  gFontFiles.erase(found);
  FcConfigAppFontClear(nullptr);
  for (const std::string &other : gFontFiles) FcConfigAppFontAddFile(nullptr, FcText(other));
}

}  // namespace

bool QdUiFontFileLoad(QdStringRef path, bool globally) {
  std::string file;
  if (globally || !Utf8Path(path, &file) || !HoldsFace(file)) return false;
  bool added = std::find(gFontFiles.begin(), gFontFiles.end(), file) == gFontFiles.end();
  if (added) {
    if (!FcConfigAppFontAddFile(nullptr, FcText(file))) return false;
    gFontFiles.push_back(file);
  }
  if (QdGFontAddPlatformFileResource(path)) return true;
  if (added) ForgetFile(gFontFiles.end() - 1);
  return false;
}

bool QdUiFontFileUnload(QdStringRef path, bool globally) {
  std::string file;
  if (globally || !Utf8Path(path, &file)) return false;
  auto found = std::find(gFontFiles.begin(), gFontFiles.end(), file);
  if (found != gFontFiles.end()) ForgetFile(found);
  return QdGFontRemovePlatformFileResource(path);
}
