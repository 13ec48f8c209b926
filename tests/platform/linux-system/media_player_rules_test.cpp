// The media player's rules apart from GStreamer: the volume scale round-trips, a marker is
// reported once until the position goes back before it, and the selection's span.
#include <gtest/gtest.h>

#include "platform/linux-system/media_player_rules.h"

namespace {

TEST(MediaPlayerVolume, EveryWholeVolumeRoundTripsAndTheEndsClamp) {
  for (uint32_t volume = 0; volume <= 100; ++volume)
    EXPECT_EQ(QdMediaPlayerVolumeFromLinear(QdMediaPlayerVolumeToLinear(volume)), volume);
  EXPECT_DOUBLE_EQ(QdMediaPlayerVolumeToLinear(0), 0);
  EXPECT_DOUBLE_EQ(QdMediaPlayerVolumeToLinear(100), 1);
  EXPECT_DOUBLE_EQ(QdMediaPlayerVolumeToLinear(250), 1);
  EXPECT_LT(QdMediaPlayerVolumeToLinear(50), 0.5);
  EXPECT_EQ(QdMediaPlayerVolumeFromLinear(4.0), 100);
  EXPECT_EQ(QdMediaPlayerVolumeFromLinear(-1.0), 0);
}

TEST(MediaPlayerMarkers, AMarkerIsReportedOnceUntilThePositionGoesBackBeforeIt) {
  const std::vector<int64_t> markers = {1000, 2000};
  int32_t last = -1;
  struct Step {
    int64_t position;
    int32_t reported;
  };
  const Step steps[] = {
      {500, -1},
      {2500, 1},
      {2600, -1},
      // Back before the 2 s marker: it can be reached again.
      {1500, -1},
      {2100, 1},
      // Back to the start; both come again in order.
      {0, -1},
      {1000, 0},
      {1900, -1},
      {2000, 1},
  };
  for (const Step &step : steps)
    EXPECT_EQ(QdMediaPlayerMarkerReached(markers, &last, step.position), step.reported)
        << "at " << step.position;
  EXPECT_EQ(QdMediaPlayerMarkerReached({}, &last, 5000), -1);
}

TEST(MediaPlayerSelection, SpanFollowsThePlaySelectionSetting) {
  struct Case {
    bool play_selection;
    int64_t start, end;
    QdMediaPlayerSpan span;
  };
  const int64_t duration = 10;
  const Case cases[] = {
      {false, 2, 5, {false, 0, duration}},
      {true, 2, 5, {true, 2, 5}},
      // Backwards: no start, and playback runs to the end.
      {true, 2, 1, {false, 0, duration}},
      {true, 3, 3, {false, 0, duration}},
      // Past the end: the end of the movie bounds it.
      {true, 4, 50, {true, 4, duration}},
  };
  for (const Case &c : cases) {
    const QdMediaPlayerSpan span =
        QdMediaPlayerSelectionSpan(duration, c.play_selection, c.start, c.end);
    EXPECT_EQ(span.has_start, c.span.has_start) << c.start << "-" << c.end;
    if (span.has_start) {
      EXPECT_EQ(span.start, c.span.start);
    }
    EXPECT_EQ(span.stop, c.span.stop) << c.start << "-" << c.end;
  }
}

}  // namespace
