// The GStreamer player on a WAV the test writes, its sound going to a fake sink: the loaded
// movie's duration, size and media types, volume and selection properties, a marker reported
// once, looping without an end, and the end reported once otherwise.
#include <glib.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/linux-system/gstreamer_player.h"
#include "tests/support/media_files.h"

namespace {

// Player time units in one millisecond. Every time below is built from it, so 300 * kMillisecond
// is 300 ms whatever the scale, as long as the scale is a multiple of 1000.
constexpr int64_t kMillisecond = kQdGstPlayerTimeScale / 1000;

// A WAV of the length at 8 kHz, a quiet tone.
std::string WriteWav(const std::string &name, uint32_t milliseconds) {
  // The process id keeps test programs running side by side from writing over each other's files.
  const std::string path = ::testing::TempDir() + name + std::to_string(getpid()) + ".wav";
  // EXPECT, because ASSERT cannot be used in a function that returns a value: a failed write marks
  // the test failed and the path still comes back.
  EXPECT_TRUE(QdTestWriteWav(path, 8000, milliseconds));
  return path;
}

// Gives an empty path when the movie could not be made. Callers turn that into a skip, so a
// machine that cannot encode it does not count as a player failure.
std::string WriteBarsMovie() {
  const std::string path = ::testing::TempDir() + "bars" + std::to_string(getpid()) + ".avi";
  return QdTestWriteBarsMovie(path) ? path : std::string();
}

// The stride is in bytes and a pixel takes four, so a stride of 256 makes a row 64 pixels and (62,
// 1) is element 126. The stride is used rather than the width because rows may be padded. The
// coordinates must lie inside the bitmap.
uint32_t Pixel(const QdPlatformPlayerBitmap *bitmap, uint32_t x, uint32_t y) {
  return static_cast<const uint32_t *>(bitmap->pixels)[y * (bitmap->stride / 4) + x];
}

// Writes down what the player reports, for the tests to read after pumping the main loop. There is
// no real control here, so the object hands itself out as the one showing the player.
class Reports : public QdPlatformPlayerReports {
 public:
  // Any non-null pointer would do as the control, since the methods below ignore it. Null for
  // another player means that no control shows it.
  void *findPlayer(QdPlatformPlayer *player) override { return player == shown ? this : nullptr; }
  void markerReached(void *, int64_t time) override { markers.push_back(time); }
  void timeChanged(void *) override { ++time_changes; }
  void finished(void *) override { ++finishes; }

  QdPlatformPlayer *shown = nullptr;
  std::vector<int64_t> markers;
  int time_changes = 0;
  int finishes = 0;
};

class GstreamerPlayerTest : public ::testing::Test {
 protected:
  // GTEST_SKIP returns from here at once, before the global reports pointer is touched, and leaves
  // player_ null. TearDown still runs after a skip and relies on that null.
  void SetUp() override {
    QdGstPlayerOptions options;
    // A fake sink takes the samples without a sound device, so the tests also run on a machine
    // that has none.
    options.audio_sink = "fakesink";
    if (!QdGstPlayerCreate(options, &player_)) GTEST_SKIP() << "GStreamer has no playbin";
    saved_ = gPlatformPlayerReports;
    gPlatformPlayerReports = &reports_;
    reports_.shown = player_;
  }
  void TearDown() override {
    // After a skip saved_ was never filled, so going on would put null in place of the reports
    // that were installed before.
    if (player_ == nullptr) return;
    // The player goes first, while reports_ is still installed to take anything it reports on its
    // way out, and its files are removed only after it has let go of them.
    QdPlatformPlayerRelease(player_);
    gPlatformPlayerReports = saved_;
    for (const std::string &path : paths_) unlink(path.c_str());
  }

  // Writes a WAV and loads it, and tells whether the player accepted it. The path is put in paths_
  // before loading, so TearDown removes the file even if the load fails.
  bool Open(uint32_t milliseconds) {
    paths_.push_back(WriteWav("player", milliseconds));
    QdPlatformPlayerSetProperty(player_, kQdPlatformPlayerPropertyFilename, 0,
                                paths_.back().c_str());
    // Starts as true so that a getter that writes nothing counts as a failed load.
    bool failed = true;
    QdPlatformPlayerGetProperty(player_, kQdPlatformPlayerPropertyInvalidFilename, 0, &failed);
    return !failed;
  }

  // Serves the bus and the timer, as the engine's wait does, until the condition holds.
  template <typename Done>
  void Pump(double seconds, Done &&done) {
    // The monotonic clock counts microseconds and is not moved by changes to the system time: 1.2
    // seconds become 1,200,000.
    const gint64 end = g_get_monotonic_time() + gint64(seconds * 1e6);
    while (g_get_monotonic_time() < end && !done()) {
      // FALSE keeps the iteration from blocking, so the inner loop serves what is pending and then
      // stops. The condition is looked at only between such rounds, 5 ms apart, so several reports
      // may arrive before it is seen to hold.
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
      g_usleep(5000);
    }
  }
  // With a condition that never holds the full time is spent, which is how the tests show that
  // something does not happen.
  void Pump(double seconds) {
    Pump(seconds, [] { return false; });
  }

  int64_t Time(uint32_t property) {
    // An impossible time, so a property the player did not write shows up in the comparison.
    int64_t value = -1;
    QdPlatformPlayerGetProperty(player_, property, 0, &value);
    return value;
  }

  QdPlatformPlayer *player_ = nullptr;
  QdPlatformPlayerReports *saved_ = nullptr;
  Reports reports_;
  std::vector<std::string> paths_;
};

TEST_F(GstreamerPlayerTest, ALoadedWavReportsItsDurationNoSizeAndAudioOnly) {
  ASSERT_TRUE(Open(700));
  EXPECT_NEAR(Time(kQdPlatformPlayerPropertyDuration), 700 * kMillisecond, 5 * kMillisecond);
  EXPECT_EQ(Time(kQdPlatformPlayerPropertyTimescale), kQdGstPlayerTimeScale);
  // Filled with ones so that the zeros expected below must have been written by the player.
  QdPlatformPlayerRectangle bounds = {1, 1, 1, 1};
  QdPlatformPlayerGetProperty(player_, kQdPlatformPlayerPropertyMovieRect, 0, &bounds);
  EXPECT_EQ(bounds.x, 0);
  EXPECT_EQ(bounds.width, 0);
  EXPECT_EQ(bounds.height, 0);
  uint32_t types = 0;
  QdPlatformPlayerGetProperty(player_, kQdPlatformPlayerPropertyMediaTypes, 0, &types);
  // 2 stands for audio alone; the bars movie further down, which has only video, gives 1.
  EXPECT_EQ(types, 2u);
  // A player placed in no window has no view; the sound plays all the same.
  EXPECT_EQ(QdPlatformPlayerGetNativeView(player_), nullptr);
  EXPECT_FALSE(QdPlatformPlayerLoad(player_, nullptr));
}

TEST_F(GstreamerPlayerTest, AMissingFileFailsToLoad) {
  QdPlatformPlayerSetProperty(player_, kQdPlatformPlayerPropertyFilename, 0,
                              "/nonexistent/none.wav");
  // Starts as false, the opposite of Open, so that only the player can have made it true.
  bool failed = false;
  QdPlatformPlayerGetProperty(player_, kQdPlatformPlayerPropertyInvalidFilename, 0, &failed);
  EXPECT_TRUE(failed);
  // With no movie loaded the duration getter must leave the caller's value alone, so 42 has to
  // survive.
  int64_t duration = 42;
  QdPlatformPlayerGetProperty(player_, kQdPlatformPlayerPropertyDuration, 0, &duration);
  EXPECT_EQ(duration, 42);
  // Starting with nothing loaded must be harmless and must not leave the player claiming to play.
  QdPlatformPlayerStart(player_, 1);
  EXPECT_FALSE(QdPlatformPlayerIsPlaying(player_));
}

TEST_F(GstreamerPlayerTest, VolumeAndCurrentTimeRoundTrip) {
  ASSERT_TRUE(Open(700));
  // Both ends, their neighbours and the middle: a conversion to the player's own scale that rounds
  // down would most likely lose a step at one of these.
  for (uint16_t volume : {0, 1, 50, 99, 100}) {
    QdPlatformPlayerSetProperty(player_, kQdPlatformPlayerPropertyVolume, 0, &volume);
    // 999 lies outside the 0 to 100 scale, so it cannot pass for a volume that was read back.
    uint16_t read = 999;
    QdPlatformPlayerGetProperty(player_, kQdPlatformPlayerPropertyVolume, 0, &read);
    EXPECT_EQ(read, volume);
  }
  const int64_t time = 300 * kMillisecond;
  QdPlatformPlayerSetProperty(player_, kQdPlatformPlayerPropertyCurrentTime, 0, &time);
  // Compared with a tolerance, as the position reached may differ slightly from the 300 ms asked
  // for.
  EXPECT_NEAR(Time(kQdPlatformPlayerPropertyCurrentTime), time, 2 * kMillisecond);
  // Setting the time pauses a stopped player; it does not play.
  EXPECT_FALSE(QdPlatformPlayerIsPlaying(player_));
}

TEST_F(GstreamerPlayerTest, AMarkerFiresOnceAndTheEndIsReportedOnce) {
  ASSERT_TRUE(Open(600));
  const int64_t times[] = {250 * kMillisecond};
  const QdPlatformPlayerMarkers markers = {times, 1};
  QdPlatformPlayerSetProperty(player_, kQdPlatformPlayerPropertyMarkers, 0, &markers);
  QdPlatformPlayerStart(player_, 1);
  EXPECT_TRUE(QdPlatformPlayerIsPlaying(player_));
  // Five seconds is only the limit. The wait ends with the first report, normally soon after the
  // 600 ms of sound.
  Pump(5, [&] { return reports_.finishes > 0; });
  // A little longer, so a second report would have arrived.
  Pump(0.4);
  EXPECT_EQ(reports_.finishes, 1);
  // Compared exactly: the report must carry the marker's own time, 250 ms, and not the slightly
  // later position at which it was noticed.
  EXPECT_EQ(reports_.markers, std::vector<int64_t>{times[0]});
  EXPECT_GT(reports_.time_changes, 0);
  EXPECT_FALSE(QdPlatformPlayerIsPlaying(player_));
}

TEST_F(GstreamerPlayerTest, LoopingPlaysOnWithoutFinishing) {
  ASSERT_TRUE(Open(300));
  const bool loop = true;
  QdPlatformPlayerSetProperty(player_, kQdPlatformPlayerPropertyLoop, 0, &loop);
  // The marker lies a third of the way into the 300 ms sound, so each pass crosses it well before
  // the loop goes back.
  const int64_t times[] = {100 * kMillisecond};
  const QdPlatformPlayerMarkers markers = {times, 1};
  QdPlatformPlayerSetProperty(player_, kQdPlatformPlayerPropertyMarkers, 0, &markers);
  QdPlatformPlayerStart(player_, 1);
  // Past three ends of the movie.
  Pump(1.2);
  EXPECT_EQ(reports_.finishes, 0);
  EXPECT_TRUE(QdPlatformPlayerIsPlaying(player_));
  // Each time round the marker is reached again.
  EXPECT_GE(reports_.markers.size(), 2u);
  QdPlatformPlayerStop(player_);
  EXPECT_FALSE(QdPlatformPlayerIsPlaying(player_));
}

TEST_F(GstreamerPlayerTest, APlayedSelectionStopsAtItsEnd) {
  ASSERT_TRUE(Open(900));
  // The selection lies well inside the 900 ms sound, so stopping at 400 ms cannot be mistaken for
  // reaching the end of the file.
  const int64_t start = 200 * kMillisecond, end = 400 * kMillisecond;
  const bool on = true;
  QdPlatformPlayerSetProperty(player_, kQdPlatformPlayerPropertyStartTime, 0, &start);
  QdPlatformPlayerSetProperty(player_, kQdPlatformPlayerPropertyFinishTime, 0, &end);
  QdPlatformPlayerSetProperty(player_, kQdPlatformPlayerPropertyPlaySelection, 0, &on);
  QdPlatformPlayerStart(player_, 1);
  Pump(5, [&] { return reports_.finishes > 0; });
  EXPECT_EQ(reports_.finishes, 1);
  // Stopped at the selection's end, well short of the movie's.
  EXPECT_NEAR(Time(kQdPlatformPlayerPropertyCurrentTime), end, 30 * kMillisecond);
}

TEST_F(GstreamerPlayerTest, ASelectionChosenBeforeOpeningHoldsAndPlaysAgainAfterItsEnd) {
  const int64_t start = 200 * kMillisecond, end = 400 * kMillisecond;
  const bool on = true;
  // There is no movie yet, so the player has to keep these three settings and apply them when the
  // file is opened.
  QdPlatformPlayerSetProperty(player_, kQdPlatformPlayerPropertyStartTime, 0, &start);
  QdPlatformPlayerSetProperty(player_, kQdPlatformPlayerPropertyFinishTime, 0, &end);
  QdPlatformPlayerSetProperty(player_, kQdPlatformPlayerPropertyPlaySelection, 0, &on);
  ASSERT_TRUE(Open(900));
  // Opening already moves to the start of the selection: 200 ms, not 0.
  EXPECT_NEAR(Time(kQdPlatformPlayerPropertyCurrentTime), start, 30 * kMillisecond);
  // The count of finishes is not reset between the rounds, so after the second play it must be 2.
  // That play begins with the position at 400 ms, where the first one stopped.
  for (int round = 1; round <= 2; ++round) {
    QdPlatformPlayerStart(player_, 1);
    // Each play runs the whole selection again rather than ending where the last one did.
    EXPECT_LT(Time(kQdPlatformPlayerPropertyCurrentTime), end - 100 * kMillisecond);
    Pump(5, [&] { return reports_.finishes == round; });
    EXPECT_EQ(reports_.finishes, round);
    EXPECT_NEAR(Time(kQdPlatformPlayerPropertyCurrentTime), end, 30 * kMillisecond);
  }
}

TEST_F(GstreamerPlayerTest, AnOffscreenMovieHandsOutItsFramesAndMirrorsThem) {
  const std::string path = WriteBarsMovie();
  if (path.empty()) GTEST_SKIP() << "GStreamer could not make a movie";
  paths_.push_back(path);
  const bool offscreen = true;
  // Set before the filename, so the choice is already in place when the movie is opened.
  QdPlatformPlayerSetProperty(player_, kQdPlatformPlayerPropertyOffscreen, 0, &offscreen);
  QdPlatformPlayerSetProperty(player_, kQdPlatformPlayerPropertyFilename, 0, path.c_str());
  uint32_t types = 0;
  QdPlatformPlayerGetProperty(player_, kQdPlatformPlayerPropertyMediaTypes, 0, &types);
  EXPECT_EQ(types, 1u);
  QdPlatformPlayerRectangle bounds = {};
  QdPlatformPlayerGetProperty(player_, kQdPlatformPlayerPropertyMovieRect, 0, &bounds);
  EXPECT_EQ(bounds.width, 64);
  EXPECT_EQ(bounds.height, 48);

  QdPlatformPlayerBitmap *frame = nullptr;
  // ASSERT, because the lines below read through the frame pointer, which stays null if the lock
  // fails.
  ASSERT_TRUE(QdPlatformPlayerLockBitmap(player_, nullptr, &frame));
  ASSERT_EQ(frame->width, 64u);
  ASSERT_EQ(frame->height, 48u);
  // The top row's bars run from grey on the left to blue on the right.
  const uint32_t left = Pixel(frame, 1, 1), right = Pixel(frame, 62, 1);
  // A pixel holds alpha in its top byte, then red, green and blue. Grey has both red and blue
  // high, so 0xFFC0C0C0 would give 192 for each and pass; blue has high blue but little red.
  EXPECT_EQ(left >> 24, 0xFFu);
  EXPECT_GT(left & 0xFF, 150u);
  EXPECT_GT((left >> 16) & 0xFF, 150u);
  EXPECT_LT((right >> 16) & 0xFF, 60u);
  EXPECT_GT(right & 0xFF, 150u);
  QdPlatformPlayerUnlockBitmap(player_, frame);

  // The frame is unlocked above and locked again after the change, so the new lock must show the
  // mirrored picture: the pixel at the left now has to meet the limits used for the right one.
  const bool mirrored = true;
  QdPlatformPlayerSetProperty(player_, kQdPlatformPlayerPropertyMirrored, 0, &mirrored);
  ASSERT_TRUE(QdPlatformPlayerLockBitmap(player_, nullptr, &frame));
  const uint32_t flipped = Pixel(frame, 1, 1);
  EXPECT_LT((flipped >> 16) & 0xFF, 60u);
  EXPECT_GT(flipped & 0xFF, 150u);
  QdPlatformPlayerUnlockBitmap(player_, frame);
}

// The movie's streams are its tracks: the bars movie holds one video, numbered 1 and named by
// its kind, which plays until it is turned off.
TEST_F(GstreamerPlayerTest, TheStreamsAreTracksThatCanBeTurnedOff) {
  // Starts at 7 so that the zero must come from the player and not from the variable.
  uint32_t count = 7;
  QdPlatformPlayerCountTracks(player_, &count);
  EXPECT_EQ(count, 0u) << "no movie, no tracks";
  const std::string path = WriteBarsMovie();
  if (path.empty()) GTEST_SKIP() << "GStreamer could not make a movie";
  paths_.push_back(path);
  QdPlatformPlayerSetProperty(player_, kQdPlatformPlayerPropertyFilename, 0, path.c_str());
  QdPlatformPlayerCountTracks(player_, &count);
  ASSERT_EQ(count, 1u);
  // Each starting value differs from the one expected, so a property the player leaves unwritten
  // is caught.
  uint32_t id = 0, start = 7, length = 0, index = 9;
  const char *name = nullptr;
  bool enabled = false;
  // Tracks are addressed by an index from 0, while their ids start at 1. Properties 0 to 4 are the
  // id, name, start, length and whether the track is enabled.
  QdPlatformPlayerGetTrackProperty(player_, 0, 0, 8, &id);
  QdPlatformPlayerGetTrackProperty(player_, 0, 1, 12, &name);
  QdPlatformPlayerGetTrackProperty(player_, 0, 2, 8, &start);
  QdPlatformPlayerGetTrackProperty(player_, 0, 3, 8, &length);
  QdPlatformPlayerGetTrackProperty(player_, 0, 4, 1, &enabled);
  EXPECT_EQ(id, 1u);
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name, "video");
  EXPECT_EQ(start, 0u);
  // Five frames at 100 ms each make 500 ms. The cast matches the 32-bit length the track property
  // writes.
  EXPECT_EQ(length, uint32_t(500 * kMillisecond)) << "five frames at ten a second";
  EXPECT_TRUE(enabled);
  EXPECT_TRUE(QdPlatformPlayerFindTrackWithId(player_, 1, &index));
  EXPECT_EQ(index, 0u);
  // One video gives id 1 only. The ids on both sides of it are tried, 0 among them, since an index
  // taken as id minus one would fall below the first track.
  EXPECT_FALSE(QdPlatformPlayerFindTrackWithId(player_, 2, &index));
  EXPECT_FALSE(QdPlatformPlayerFindTrackWithId(player_, 0, &index));
  const bool off = false, on = true;
  QdPlatformPlayerSetTrackProperty(player_, 0, 4, 1, &off);
  QdPlatformPlayerGetTrackProperty(player_, 0, 4, 1, &enabled);
  EXPECT_FALSE(enabled);
  QdPlatformPlayerSetTrackProperty(player_, 0, 4, 1, &on);
  QdPlatformPlayerGetTrackProperty(player_, 0, 4, 1, &enabled);
  EXPECT_TRUE(enabled);
}

TEST_F(GstreamerPlayerTest, ATheoraMovieReportsItsDurationAndSize) {
  const std::string path = ::testing::TempDir() + "theora" + std::to_string(getpid()) + ".ogv";
  if (!QdTestWriteTheoraMovie(path)) GTEST_SKIP() << "GStreamer could not make a Theora movie";
  paths_.push_back(path);
  QdPlatformPlayerSetProperty(player_, kQdPlatformPlayerPropertyFilename, 0, path.c_str());
  bool failed = true;
  QdPlatformPlayerGetProperty(player_, kQdPlatformPlayerPropertyInvalidFilename, 0, &failed);
  ASSERT_FALSE(failed);
  int64_t duration = 0;
  QdPlatformPlayerGetProperty(player_, kQdPlatformPlayerPropertyDuration, 0, &duration);
  // A wide tolerance, 100 ms on a one-second movie. The casts are there because EXPECT_NEAR
  // compares doubles.
  EXPECT_NEAR(double(duration), double(1000 * kMillisecond), double(100 * kMillisecond));
  QdPlatformPlayerRectangle bounds = {};
  QdPlatformPlayerGetProperty(player_, kQdPlatformPlayerPropertyMovieRect, 0, &bounds);
  EXPECT_EQ(bounds.width, 80);
  EXPECT_EQ(bounds.height, 60);
}

}  // namespace

// A movie without sound plays at its own pace and ends: half a second of frames is still
// playing a little after its start, and its end is reported once, whether its frames go
// nowhere or to the engine.
TEST_F(GstreamerPlayerTest, AMovieWithoutSoundPlaysForItsLengthAndReportsItsEnd) {
  const std::string path = WriteBarsMovie();
  if (path.empty()) GTEST_SKIP() << "GStreamer could not make a movie";
  paths_.push_back(path);
  // Both passes use the same player, so the second also shows that a finished movie can be opened
  // again with the other setting.
  for (const bool offscreen : {false, true}) {
    SCOPED_TRACE(offscreen ? "offscreen" : "no view");
    // The count runs on across passes, and without this the second pass would start with the first
    // one's finish.
    reports_.finishes = 0;
    QdPlatformPlayerSetProperty(player_, kQdPlatformPlayerPropertyOffscreen, 0, &offscreen);
    QdPlatformPlayerSetProperty(player_, kQdPlatformPlayerPropertyFilename, 0, path.c_str());
    QdPlatformPlayerStart(player_, 1);
    // 150 ms is well inside the 500 ms movie. Frames passed on without pacing would have reached
    // the end by now.
    Pump(0.15);
    EXPECT_EQ(reports_.finishes, 0);
    EXPECT_TRUE(QdPlatformPlayerIsPlaying(player_));
    Pump(5, [&] { return reports_.finishes > 0; });
    // Gives a second report time to arrive before the count is checked.
    Pump(0.3);
    EXPECT_EQ(reports_.finishes, 1);
    EXPECT_FALSE(QdPlatformPlayerIsPlaying(player_));
  }
}

// Played backwards the movie runs from where it stands down to its beginning, and ends there.
TEST_F(GstreamerPlayerTest, PlayingBackwardsRunsFromTheCurrentTimeToTheStart) {
  const std::string path = ::testing::TempDir() + "back" + std::to_string(getpid()) + ".ogv";
  if (!QdTestWriteTheoraMovie(path)) GTEST_SKIP() << "GStreamer could not make a Theora movie";
  paths_.push_back(path);
  QdPlatformPlayerSetProperty(player_, kQdPlatformPlayerPropertyFilename, 0, path.c_str());
  // About 600 ms into a one-second movie. The position must be set before the start, since playing
  // backwards from 0 would leave nothing to play.
  const int64_t middle = 600 * kMillisecond;
  QdPlatformPlayerSetProperty(player_, kQdPlatformPlayerPropertyCurrentTime, 0, &middle);
  QdPlatformPlayerStart(player_, -1);
  ASSERT_TRUE(QdPlatformPlayerIsPlaying(player_));
  // Equal is allowed, as the position may not have moved yet; it must not have gone forwards or
  // jumped to the end.
  EXPECT_LE(Time(kQdPlatformPlayerPropertyCurrentTime), middle);
  Pump(0.15);
  const int64_t later = Time(kQdPlatformPlayerPropertyCurrentTime);
  EXPECT_LT(later, middle);
  // After 150 ms at normal speed the position should be near 450 ms. Staying above 100 ms shows
  // that it is running down and has not jumped to the beginning.
  EXPECT_GT(later, 100 * kMillisecond);
  Pump(5, [&] { return reports_.finishes > 0; });
  EXPECT_EQ(reports_.finishes, 1);
  // The finish must come near the beginning; 150 ms leaves room for a last position reported
  // slightly early.
  EXPECT_LT(Time(kQdPlatformPlayerPropertyCurrentTime), 150 * kMillisecond);
}
