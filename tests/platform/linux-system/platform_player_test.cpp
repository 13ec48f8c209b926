// The player interface: forwarders reach the player's operations, the count destroys it with
// its last reference, and reports go to the control showing the player, or nowhere once that
// control has gone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/linux-system/platform_player.h"

namespace {

// The smallest player that lets the tests see a forwarder arrive: it keeps only the rate and the
// loop setting, and reports its own destruction through a flag.
class FakePlayer : public QdPlatformPlayer {
 public:
  // The flag belongs to the test and is written by the destructor, so it must outlive the player.
  // It is also the only thing that may still be read once the player is gone.
  explicit FakePlayer(bool *destroyed) : destroyed_(destroyed) {}
  ~FakePlayer() override { *destroyed_ = true; }
  // Returns false without writing a view, which the forwarder must turn into a null pointer.
  bool getNativeView(void **) override { return false; }
  // Succeeds only with a parent, so the result shows whether the argument came through.
  bool load(void *parent) override { return parent != nullptr; }
  // Playing is worked out from the rate: 1.5 means playing, 0 after stop does not. A negative rate
  // would count as stopped here.
  bool isPlaying() override { return rate > 0; }
  void start(double r) override { rate = r; }
  void stop() override { rate = 0; }
  void stepFrames(int32_t) override {}
  bool lockBitmap(const QdPlatformPlayerBitmap *, QdPlatformPlayerBitmap **) override {
    return false;
  }
  void unlockBitmap(QdPlatformPlayerBitmap *) override {}
  // The property decides how the untyped value is read, so the caller must pass a bool for the
  // loop setting. Others are ignored, and getProperty likewise leaves their result unwritten.
  void setProperty(uint32_t property, uint32_t, const void *value) override {
    if (property == kQdPlatformPlayerPropertyLoop) loop = *static_cast<const bool *>(value);
  }
  void getProperty(uint32_t property, uint32_t, void *r_value) override {
    if (property == kQdPlatformPlayerPropertyLoop) *static_cast<bool *>(r_value) = loop;
  }
  void countTracks(uint32_t *r_count) override { *r_count = 0; }
  bool findTrackWithId(uint32_t, uint32_t *) override { return false; }
  void setTrackProperty(uint32_t, uint32_t, uint32_t, const void *) override {}
  void getTrackProperty(uint32_t, uint32_t, uint32_t, void *) override {}

  double rate = 0;
  bool loop = false;

 private:
  bool *destroyed_;
};

// The engine's side: one control shows one player, and every report is written down.
class Reports : public QdPlatformPlayerReports {
 public:
  // Stands for the engine's lookup from a player to its control. Null means no control shows the
  // player, and the report must then be dropped.
  void *findPlayer(QdPlatformPlayer *player) override {
    return player == shown ? &control : nullptr;
  }
  void frameChanged(void *) override { calls.push_back("frame"); }
  void markerReached(void *, int64_t time) override {
    calls.push_back("marker " + std::to_string(time));
  }
  void timeChanged(void *) override { calls.push_back("time"); }
  void finished(void *) override { calls.push_back("finished"); }
  void stateChanged(void *) override { calls.push_back("state"); }
  void desktopChanged() override { calls.push_back("desktop"); }

  QdPlatformPlayer *shown = nullptr;
  // Only its address matters, as a non-null control; the value is never read.
  int control = 0;
  std::vector<std::string> calls;
};

class PlatformPlayerTest : public ::testing::Test {
 protected:
  // The reports pointer is global and outlives the fixture, so TearDown puts the earlier one back;
  // otherwise it would be left pointing into a destroyed test.
  void SetUp() override {
    saved_ = gPlatformPlayerReports;
    gPlatformPlayerReports = &reports_;
  }
  void TearDown() override { gPlatformPlayerReports = saved_; }

  Reports reports_;
  QdPlatformPlayerReports *saved_ = nullptr;
};

TEST_F(PlatformPlayerTest, ReportsReachTheControlShowingThePlayer) {
  bool destroyed = false;
  // Made with new because the last release deletes it; a player on the stack would be destroyed
  // twice.
  auto *player = new FakePlayer(&destroyed);
  reports_.shown = player;
  QdPlatformPlayerReportFrameChanged(player);
  QdPlatformPlayerReportMarkerReached(player, 2000);
  QdPlatformPlayerReportTimeChanged(player);
  QdPlatformPlayerReportFinished(player);
  QdPlatformPlayerReportStateChanged(player);
  // This report names no player, so it does not depend on which one is shown.
  QdPlatformPlayerReportDesktopChanged();
  EXPECT_EQ(reports_.calls, (std::vector<std::string>{"frame", "marker 2000", "time", "finished",
                                                      "state", "desktop"}));
  QdPlatformPlayerRelease(player);
}

TEST_F(PlatformPlayerTest, AReportForAVanishedPlayerIsANoOp) {
  bool destroyed = false;
  auto *player = new FakePlayer(&destroyed);
  // Its control has gone: the engine finds nothing showing the player.
  reports_.shown = nullptr;
  // Each report that names a player is tried. The desktop report is left out, as it needs no
  // control to reach the engine.
  QdPlatformPlayerReportFrameChanged(player);
  QdPlatformPlayerReportMarkerReached(player, 1);
  QdPlatformPlayerReportTimeChanged(player);
  QdPlatformPlayerReportFinished(player);
  QdPlatformPlayerReportStateChanged(player);
  EXPECT_TRUE(reports_.calls.empty());
  // Without the engine's reports installed, nothing is found either.
  gPlatformPlayerReports = saved_;
  QdPlatformPlayerReportFinished(player);
  QdPlatformPlayerRelease(player);
}

TEST_F(PlatformPlayerTest, ForwardersReachTheOperationsAndTheLastReleaseDestroys) {
  bool destroyed = false;
  auto *player = new FakePlayer(&destroyed);
  EXPECT_EQ(QdPlatformPlayerGetNativeView(player), nullptr);
  // Any non-null address serves as the parent, since the fake only compares it with null.
  int window = 0;
  EXPECT_TRUE(QdPlatformPlayerLoad(player, &window));
  QdPlatformPlayerStart(player, 1.5);
  EXPECT_TRUE(QdPlatformPlayerIsPlaying(player));
  QdPlatformPlayerStop(player);
  EXPECT_FALSE(QdPlatformPlayerIsPlaying(player));
  const bool loop = true;
  QdPlatformPlayerSetProperty(player, kQdPlatformPlayerPropertyLoop, 0, &loop);
  bool read = false;
  QdPlatformPlayerGetProperty(player, kQdPlatformPlayerPropertyLoop, 0, &read);
  EXPECT_TRUE(read);
  // The player begins with one reference and this makes two. The first release leaves one, so the
  // flag stays false; the second leaves none and destroys it.
  QdPlatformPlayerRetain(player);
  QdPlatformPlayerRelease(player);
  EXPECT_FALSE(destroyed);
  QdPlatformPlayerRelease(player);
  EXPECT_TRUE(destroyed);
}

}  // namespace
