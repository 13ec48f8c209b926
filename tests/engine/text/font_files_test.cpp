// Font files in use: loading twice is one entry, the list is newest first, unloading a file
// not in use succeeds, and finalizing empties the list even when the display will not let a
// file go.
#include "platform/linux-ui/linux_ui.h"
#include "tests/engine/text/text_fixture.h"

namespace {

class FontFiles : public TextFixture {
 protected:
  static uint32_t Count() {
    uint32_t count = 0;
    QdStringRef *paths = nullptr;
    EXPECT_TRUE(QdFontListLoadedFontFiles(&count, &paths));
    for (uint32_t i = 0; i < count; i++) QdValueRelease(paths[i]);
    QdMemoryDeallocate(paths);
    return count;
  }
};

TEST_F(FontFiles, FinalizingEmptiesTheListWhateverTheDisplayAnswers) {
  QdAutoRef<QdStringRef> serif, mono;
  ASSERT_TRUE(
      QdStringCreateWithCString("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", &serif));
  ASSERT_TRUE(
      QdStringCreateWithCString("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", &mono));
  ASSERT_TRUE(QdFontLoadFontFile(serif, false));
  ASSERT_TRUE(QdFontLoadFontFile(serif, false));
  EXPECT_EQ(Count(), 1u);
  EXPECT_FALSE(QdFontLoadFontFile(mono, true));
  ASSERT_TRUE(QdFontLoadFontFile(mono, false));
  EXPECT_EQ(Count(), 2u);
  EXPECT_TRUE(QdFontUnloadFontFile(QdSTR("/nowhere/font.ttf")));
  // A display that will not let any file go.
  static int refusals = 0;
  QdFontFilesSetDisplayCalls(nullptr, [](QdStringRef path, bool globally) {
    QdUiFontFileUnload(path, globally);
    refusals++;
    return false;
  });
  EXPECT_FALSE(QdFontUnloadFontFile(mono));
  EXPECT_EQ(Count(), 2u);
  QdFontFinalize();
  EXPECT_EQ(Count(), 0u);
  EXPECT_EQ(refusals, 3);
  QdFontFilesSetDisplayCalls(nullptr, nullptr);
}

}  // namespace
