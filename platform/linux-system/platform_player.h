// The player interface: a counted media player of the platform that opens a file or URL, shows
// it in a native view or hands its frames out as bitmaps, plays, pauses and seeks, and reports
// back to the engine. The player control calls the C-style functions, which forward to the
// object's operations; the reports go to the engine through `gPlatformPlayerReports`.
#pragma once

#include <stdint.h>

// Property ids of players.
enum QdPlatformPlayerProperty : uint32_t {
  kQdPlatformPlayerPropertyUrl = 0,
  kQdPlatformPlayerPropertyFilename = 1,
  kQdPlatformPlayerPropertyInvalidFilename = 2,
  kQdPlatformPlayerPropertyOffscreen = 3,
  kQdPlatformPlayerPropertyMovieRect = 5,
  kQdPlatformPlayerPropertyMediaTypes = 7,
  kQdPlatformPlayerPropertyDuration = 8,
  kQdPlatformPlayerPropertyTimescale = 9,
  kQdPlatformPlayerPropertyCurrentTime = 10,
  kQdPlatformPlayerPropertyStartTime = 11,
  kQdPlatformPlayerPropertyFinishTime = 12,
  kQdPlatformPlayerPropertyPlayRate = 13,
  kQdPlatformPlayerPropertyVolume = 14,
  kQdPlatformPlayerPropertyMarkers = 15,
  kQdPlatformPlayerPropertyLoadedTime = 16,
  kQdPlatformPlayerPropertyPlaySelection = 21,
  kQdPlatformPlayerPropertyLoop = 22,
  kQdPlatformPlayerPropertyMirrored = 23,
};

// Bits of the media-types property.
constexpr uint32_t kQdPlatformPlayerMediaTypeVideo = 1;
constexpr uint32_t kQdPlatformPlayerMediaTypeAudio = 2;

// The value of the natural-bounds property: {0, 0, width, height}, laid out as the engine's
// rectangles are.
struct QdPlatformPlayerRectangle {
  int16_t x;
  int16_t y;
  uint16_t width;
  uint16_t height;
};

// The value of the marker-times property.
struct QdPlatformPlayerMarkers {
  const int64_t *times;
  uint32_t count;
};

// A frame handed out by lockBitmap: premultiplied ARGB words, top row first, the player's until
// it is given back.
struct QdPlatformPlayerBitmap {
  uint32_t width;
  uint32_t height;
  uint32_t stride;
  void *pixels;
};

class QdPlatformPlayer {
 public:
  virtual ~QdPlatformPlayer() = default;
  // The widget that shows the movie; false when there is none.
  virtual bool getNativeView(void **r_view) = 0;
  // Makes the view the movie shows in; true when it exists. `parent` may be null where the
  // view is placed by its native layer.
  virtual bool load(void *parent) = 0;
  virtual bool isPlaying() = 0;
  virtual void start(double rate) = 0;
  // Pauses.
  virtual void stop() = 0;
  virtual void stepFrames(int32_t frames) = 0;
  // The current frame, for a player drawn by the engine; false when no frame is available.
  virtual bool lockBitmap(const QdPlatformPlayerBitmap *area,
                          QdPlatformPlayerBitmap **r_bitmap) = 0;
  virtual void unlockBitmap(QdPlatformPlayerBitmap *bitmap) = 0;
  // `type` is the player control's type code of the value; an unsupported property is left
  // alone and its output untouched.
  virtual void setProperty(uint32_t property, uint32_t type, const void *value) = 0;
  virtual void getProperty(uint32_t property, uint32_t type, void *r_value) = 0;
  virtual void countTracks(uint32_t *r_count) = 0;
  virtual bool findTrackWithId(uint32_t id, uint32_t *r_index) = 0;
  virtual void setTrackProperty(uint32_t index, uint32_t property, uint32_t type,
                                const void *value) = 0;
  virtual void getTrackProperty(uint32_t index, uint32_t property, uint32_t type,
                                void *r_value) = 0;

  void retain() { ++references_; }
  // Destroys the player with its last reference.
  void release() {
    if (--references_ == 0) delete this;
  }

 private:
  // Engine thread only, so not atomic.
  uint32_t references_ = 1;
};

// What the engine does with a player's reports. The engine finds the player control showing
// the platform player; a report whose player has no control any longer does nothing.
class QdPlatformPlayerReports {
 public:
  virtual ~QdPlatformPlayerReports() = default;
  // The control showing the player, or null.
  virtual void *findPlayer(QdPlatformPlayer *player) { return nullptr; }
  virtual void frameChanged(void *control) {}
  virtual void markerReached(void *control, int64_t time) {}
  virtual void timeChanged(void *control) {}
  virtual void finished(void *control) {}
  virtual void stateChanged(void *control) {}
  virtual void desktopChanged() {}
};

// Never null; the default finds no control.
extern QdPlatformPlayerReports *gPlatformPlayerReports;

// Makes the platform's player (a new reference); false when none can be made.
bool QdPlatformPlayerCreate(QdPlatformPlayer **r_player);
void QdPlatformPlayerRetain(QdPlatformPlayer *player);
void QdPlatformPlayerRelease(QdPlatformPlayer *player);
// Null when the player shows no view.
void *QdPlatformPlayerGetNativeView(QdPlatformPlayer *player);
bool QdPlatformPlayerLoad(QdPlatformPlayer *player, void *parent);
bool QdPlatformPlayerIsPlaying(QdPlatformPlayer *player);
void QdPlatformPlayerStart(QdPlatformPlayer *player, double rate);
void QdPlatformPlayerStop(QdPlatformPlayer *player);
void QdPlatformPlayerStepFrames(QdPlatformPlayer *player, int32_t frames);
bool QdPlatformPlayerLockBitmap(QdPlatformPlayer *player, const QdPlatformPlayerBitmap *area,
                                QdPlatformPlayerBitmap **r_bitmap);
void QdPlatformPlayerUnlockBitmap(QdPlatformPlayer *player, QdPlatformPlayerBitmap *bitmap);
void QdPlatformPlayerSetProperty(QdPlatformPlayer *player, uint32_t property, uint32_t type,
                                 const void *value);
void QdPlatformPlayerGetProperty(QdPlatformPlayer *player, uint32_t property, uint32_t type,
                                 void *r_value);
void QdPlatformPlayerCountTracks(QdPlatformPlayer *player, uint32_t *r_count);
bool QdPlatformPlayerFindTrackWithId(QdPlatformPlayer *player, uint32_t id, uint32_t *r_index);
void QdPlatformPlayerSetTrackProperty(QdPlatformPlayer *player, uint32_t index, uint32_t property,
                                      uint32_t type, const void *value);
void QdPlatformPlayerGetTrackProperty(QdPlatformPlayer *player, uint32_t index, uint32_t property,
                                      uint32_t type, void *r_value);

// Reports from a platform player, on the engine's thread.
void QdPlatformPlayerReportFrameChanged(QdPlatformPlayer *player);
void QdPlatformPlayerReportMarkerReached(QdPlatformPlayer *player, int64_t time);
void QdPlatformPlayerReportTimeChanged(QdPlatformPlayer *player);
void QdPlatformPlayerReportFinished(QdPlatformPlayer *player);
void QdPlatformPlayerReportStateChanged(QdPlatformPlayer *player);
void QdPlatformPlayerReportDesktopChanged();
