// Video clips: the optional fields of the record (the frame rate and the scale, written only
// when set), the scale kept as a fixed-point number, and the temporary file a play writes.
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "engine/controls/controls.h"
#include "tests/engine/stack/stack_io_support.h"
#include "tests/engine/syntax/card_script_fixture.h"

namespace {

class VideoClipTest : public testing::Test {
 protected:
  void SetUp() override { QdControlsLibraryInitialize(); }

  static Bytes Saved(QdVideoClip &clip) { return WrittenRecord(&clip); }
  // The clip the record reads back as (owned by the caller).
  static QdVideoClip *Loaded(const Bytes &bytes) { return ReadRecord<QdVideoClip>(bytes); }
};

TEST_F(VideoClipTest, TheFrameRateAndScaleAreWrittenOnlyWhenSet) {
  QdVideoClip clip;
  clip.data = {'m', 'o', 'o', 'v'};
  const size_t plain = Saved(clip).size();
  struct Case {
    const char *kind;
    uint32_t flags;
    double scale;
    size_t extra;
    double scale_back;
  } const cases[] = {
      {"neither", 0, 1.0, 0, 1.0},
      {"frame rate", kQdVideoClipFlagFrameRate, 1.0, 2, 1.0},
      {"scale 1", kQdVideoClipFlagScale, 1.0, 4, 1.0},
      // Stored as trunc(2.5 x 65535), read back slightly below 2.5.
      {"scale 2.5", kQdVideoClipFlagScale, 2.5, 4, trunc(2.5 * 65535) / 65535},
      {"both", kQdVideoClipFlagScale | kQdVideoClipFlagFrameRate, 2.5, 6,
       trunc(2.5 * 65535) / 65535},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.kind);
    clip.flags = (clip.flags & ~(kQdVideoClipFlagScale | kQdVideoClipFlagFrameRate)) | c.flags;
    clip.scale = c.scale;
    clip.frameRate = 15;
    const Bytes bytes = Saved(clip);
    EXPECT_EQ(bytes.size(), plain + c.extra);
    QdVideoClip *back = Loaded(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->data, clip.data);
    EXPECT_DOUBLE_EQ(back->scale, c.scale_back);
    if (c.flags & kQdVideoClipFlagFrameRate) {
      EXPECT_EQ(back->frameRate, 15);
    }
    delete back;
  }
  // A count of bytes past the end of the file fails the read.
  Bytes cut = Saved(clip);
  const Bytes counted = {0, 0, 0, 4, 'm', 'o', 'o', 'v'};
  const auto count = std::search(cut.begin(), cut.end(), counted.begin(), counted.end());
  ASSERT_NE(count, cut.end());
  *count = 0x7F;
  EXPECT_EQ(Loaded(cut), nullptr);
}

TEST_F(VideoClipTest, APlayWritesTheBytesToATemporaryFileAndAnEmptyClipWritesNone) {
  QdVideoClip clip;
  std::string path;
  EXPECT_FALSE(clip.writeTemporaryFile(&path));
  EXPECT_TRUE(path.empty());
  clip.data = {1, 2, 3};
  ASSERT_TRUE(clip.writeTemporaryFile(&path));
  FILE *file = fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  uint8_t read[8] = {};
  EXPECT_EQ(fread(read, 1, sizeof read, file), 3u);
  fclose(file);
  EXPECT_EQ(Bytes(read, read + 3), clip.data);
  // Made exclusively, and readable by its owner alone.
  struct stat info = {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  unlink(path.c_str());
}

class VideoClipScriptTest : public CardScriptTest {};

TEST_F(VideoClipScriptTest, TheSizeIsTheRealCountOfBytes) {
  QdControlsLibraryInitialize();
  auto *clip = new QdVideoClip;
  clip->setNameFromCString("Movie");
  clip->data.assign(70000, 0);
  stack_->addVideoClip(clip);
  EXPECT_EQ(Run("put the size of videoClip \"Movie\" into gOut"), "70000");
}

TEST_F(VideoClipScriptTest, ThePropertiesArrayHoldsTheClipsList) {
  QdControlsLibraryInitialize();
  auto *clip = new QdVideoClip;
  clip->setNameFromCString("Movie");
  stack_->addVideoClip(clip);
  EXPECT_EQ(Run("set the scale of videoClip \"Movie\" to 2\n"
                "put the properties of videoClip \"Movie\" into tA\n"
                "put tA[\"name\"] && tA[\"scale\"] && tA[\"dontRefresh\"] && "
                "(tA[\"id\"] = the id of videoClip 1) into gOut"),
            "Movie 2 false true");
}

}  // namespace
