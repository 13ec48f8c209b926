// Private font files: a copy of an installed font joins fontconfig's application fonts and the
// graphics collection, the family is then listed, and unloading takes it out of both; files
// that hold no face, and registering for every program, are refused.
#include "platform/linux-ui/private_fonts.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <string>

#include "graphics/graphics.h"
#include "tests/engine/installer/installer_fixture.h"

namespace {

QdStringRef Path(const std::string &path) {
  QdStringRef string = nullptr;
  EXPECT_TRUE(QdStringCreateWithBytes(reinterpret_cast<const uint8_t *>(path.data()),
                                      uint32_t(path.size()), kQdStringEncodingUTF8, false,
                                      &string));
  return string;
}

// Whether fontconfig's application font set holds the file.
bool IsApplicationFont(const std::string &file) {
  FcFontSet *fonts = FcConfigGetFonts(nullptr, FcSetApplication);
  for (int i = 0; fonts != nullptr && i < fonts->nfont; i++) {
    FcChar8 *name = nullptr;
    if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &name) == FcResultMatch &&
        file == reinterpret_cast<const char *>(name))
      return true;
  }
  return false;
}

// Whether the graphics library lists the family among the registered ones.
int CountFamily(const char *family) {
  QdProperListRef families = nullptr;
  if (!QdGFontGetPlatformFontList(&families)) return -1;
  int count = 0;
  uintptr_t at = 0;
  QdValueRef name = nullptr;
  while (QdProperListIterate(families, &at, &name))
    if (QdStringIsEqualToCString(static_cast<QdStringRef>(name), family,
                                 kQdStringOptionCompareExact))
      count++;
  QdValueRelease(families);
  return count;
}

TEST(PrivateFonts, LoadAndUnloadReachFontconfigAndTheGraphicsCollection) {
  ASSERT_TRUE(QdGInitialize());
  TemporaryFolder folder;
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadWholeFile("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", &bytes));
  const std::string file = folder / "serif.ttf";
  WriteWholeFile(file, bytes);
  WriteWholeFile(folder / "notes.ttf", {'n', 'o', 't', 'e', 's'});
  QdAutoRef<QdStringRef> font(Path(file)), notes(Path(folder / "notes.ttf")),
      missing(Path(folder / "missing.ttf")), folder_path(Path(folder.path()));

  const int installed = CountFamily("DejaVu Serif");
  EXPECT_FALSE(QdUiFontFileLoad(font, true));
  EXPECT_FALSE(IsApplicationFont(file));
  for (QdStringRef refused : {notes.get(), missing.get(), folder_path.get()})
    EXPECT_FALSE(QdUiFontFileLoad(refused, false));

  ASSERT_TRUE(QdUiFontFileLoad(font, false));
  EXPECT_TRUE(QdUiFontFileLoad(font, false));
  EXPECT_TRUE(IsApplicationFont(file));
  EXPECT_EQ(CountFamily("DejaVu Serif"), installed + 1);

  EXPECT_FALSE(QdUiFontFileUnload(font, true));
  ASSERT_TRUE(QdUiFontFileUnload(font, false));
  EXPECT_FALSE(IsApplicationFont(file));
  EXPECT_EQ(CountFamily("DejaVu Serif"), installed);
  EXPECT_TRUE(QdUiFontFileUnload(font, false));
  QdGFinalize();
}

}  // namespace
