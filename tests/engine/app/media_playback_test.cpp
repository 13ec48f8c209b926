// A visual effect's sound plays from its file only with disk access, named after the file.
#include "engine/app/media_playback.h"

#include <unistd.h>

#include "tests/engine/app/app_fixture.h"
#include "tests/support/media_files.h"

namespace {

// The fixture writes a WAV file whose name holds the process id, so that test processes running
// side by side do not share it, and puts the security mask back afterwards. The test plays that
// file twice, first with disk access denied and then allowed, and uses the current sound's name to
// tell whether anything started.
class MediaPlaybackTest : public EngineLoopTest {
 protected:
  void SetUp() override {
    EngineLoopTest::SetUp();
    saved_denied_ = gSecurityDenied;
    wav_ = ::testing::TempDir() + "effect" + std::to_string(getpid()) + ".wav";
    ASSERT_TRUE(QdTestWriteWav(wav_, 8000, 300));
  }
  void TearDown() override {
    QdMediaPlaybackReset();
    gSecurityDenied = saved_denied_;
    unlink(wav_.c_str());
    EngineLoopTest::TearDown();
  }

  uint32_t saved_denied_ = 0;
  std::string wav_;
};

TEST_F(MediaPlaybackTest, AnEffectsSoundNeedsDiskAccess) {
  QdAutoRef<QdStringRef> sound;
  ASSERT_TRUE(QdStringCreateWithCString(wav_.c_str(), &sound));
  QdSecureDeny(kQdSecureDisk);
  QdMediaPlayEffectSound(sound);
  EXPECT_EQ(QdSoundGetName(), nullptr);
  gSecurityDenied = saved_denied_;
  QdMediaPlayEffectSound(sound);
  ASSERT_NE(QdSoundGetName(), nullptr);
  // The name is the last path component only, without the directory.
  EXPECT_EQ(Text(QdSoundGetName()), "effect" + std::to_string(getpid()) + ".wav");
  QdSoundStop();
  EXPECT_EQ(QdSoundGetName(), nullptr);
}

}  // namespace
