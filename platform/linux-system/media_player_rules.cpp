// The media player's volume scale, marker tracking and selection span.
#include "platform/linux-system/media_player_rules.h"

#include <math.h>

#include <algorithm>

// Three pieces of playback arithmetic that keep no state of their own: the index of the last
// marker belongs to the caller, who passes it in again.
double QdMediaPlayerVolumeToLinear(uint32_t volume) {
  const double cubic = std::min<uint32_t>(volume, 100) / 100.0;
  return cubic * cubic * cubic;
}

uint16_t QdMediaPlayerVolumeFromLinear(double linear) {
  // Written as a negation so that NaN also gives 0.
  if (!(linear > 0)) return 0;
  // Rounding absorbs the error of cubing and rooting: 50 becomes 0.125 and returns as 50.
  const double volume = round(cbrt(linear) * 100);
  return uint16_t(std::min(volume, 100.0));
}

int32_t QdMediaPlayerMarkerReached(const std::vector<int64_t> &times, int32_t *io_last,
                                   int64_t position) {
  int32_t &last = *io_last;
  // A shorter list than the one the index was for.
  last = std::min(last, int32_t(times.size()) - 1);
  while (last >= 0 && position < times[size_t(last)]) --last;
  // The last marker at or before the position.
  const auto after = std::upper_bound(times.begin(), times.end(), position);
  const int32_t reached = int32_t(after - times.begin()) - 1;
  // With times 100, 200, 300 and last 0, position 350 answers 2, passing over 1; a second call
  // there answers -1.
  if (reached <= last) return -1;
  last = reached;
  return reached;
}

QdMediaPlayerSpan QdMediaPlayerSelectionSpan(int64_t duration, bool play_selection,
                                             int64_t selection_start, int64_t selection_end) {
  QdMediaPlayerSpan span = {false, 0, duration};
  if (!play_selection) return span;
  const int64_t end = std::min(duration, selection_end);
  const int64_t start = std::min(end, selection_start);
  // An empty or reversed selection plays everything: 800 to 600 clamps to 600 and 600.
  if (start == end) return span;
  span.has_start = true;
  span.start = start;
  span.stop = end;
  return span;
}
