// What a media player decides apart from its back end: the volume scale, which marker the
// position has reached, and where a selection starts and stops playback.
#pragma once

#include <stdint.h>

#include <vector>

// Volume 0-100, as scripts see it, to the back end's linear amplitude 0-1 and back. The scale
// is cubic, so equal steps sound about equal; every whole volume comes back unchanged.
double QdMediaPlayerVolumeToLinear(uint32_t volume);
uint16_t QdMediaPlayerVolumeFromLinear(double linear);

// Moves `io_last` (the index of the marker reported last, -1 for none) back while the position
// is before it, and answers the index of the marker to report now, or -1: the last marker at
// or before the position, when it lies after the one reported last. `times` are ascending.
int32_t QdMediaPlayerMarkerReached(const std::vector<int64_t> &times, int32_t *io_last,
                                   int64_t position);

// Where playback of a selection runs: to `stop` always, and from `start` when `has_start`
// (the current position moves there only when it is before it).
struct QdMediaPlayerSpan {
  bool has_start;
  int64_t start;
  int64_t stop;
};
QdMediaPlayerSpan QdMediaPlayerSelectionSpan(int64_t duration, bool play_selection,
                                             int64_t selection_start, int64_t selection_end);
