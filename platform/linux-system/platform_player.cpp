// The player interface's forwarders and the reports a player sends the engine.
#include "platform/linux-system/platform_player.h"

namespace {

// Carries calls in both directions between the engine and a platform player. Engine calls go
// straight to the player's virtual methods, with no check for null, so the caller must hold a live
// player. Reports go the other way through gPlatformPlayerReports: all but the desktop report
// first look up the control that shows the player, then hand that control to the matching method.
QdPlatformPlayerReports gNoPlayerControls;

// Runs the report on the control showing the player; none when that control has gone.
template <typename Report>
void ReportToControl(QdPlatformPlayer *player, Report &&report) {
  // Looked up afresh for every report, so no control pointer is kept here that could outlive its
  // control.
  void *control = gPlatformPlayerReports->findPlayer(player);
  if (control != nullptr) report(control);
}

}  // namespace

// Starts at a default object and not at null, because the reports below use the pointer without
// checking it. Whoever replaces it must likewise leave a valid object in place.
QdPlatformPlayerReports *gPlatformPlayerReports = &gNoPlayerControls;

void QdPlatformPlayerRetain(QdPlatformPlayer *player) {
  player->retain();
}

void QdPlatformPlayerRelease(QdPlatformPlayer *player) {
  player->release();
}

void *QdPlatformPlayerGetNativeView(QdPlatformPlayer *player) {
  void *view = nullptr;
  // The view counts only when the player says it succeeded; otherwise the answer is null, whatever
  // was stored.
  return player->getNativeView(&view) ? view : nullptr;
}

bool QdPlatformPlayerLoad(QdPlatformPlayer *player, void *parent) {
  return player->load(parent);
}

bool QdPlatformPlayerIsPlaying(QdPlatformPlayer *player) {
  return player->isPlaying();
}

void QdPlatformPlayerStart(QdPlatformPlayer *player, double rate) {
  player->start(rate);
}

void QdPlatformPlayerStop(QdPlatformPlayer *player) {
  player->stop();
}

void QdPlatformPlayerStepFrames(QdPlatformPlayer *player, int32_t frames) {
  player->stepFrames(frames);
}

bool QdPlatformPlayerLockBitmap(QdPlatformPlayer *player, const QdPlatformPlayerBitmap *area,
                                QdPlatformPlayerBitmap **r_bitmap) {
  return player->lockBitmap(area, r_bitmap);
}

void QdPlatformPlayerUnlockBitmap(QdPlatformPlayer *player, QdPlatformPlayerBitmap *bitmap) {
  player->unlockBitmap(bitmap);
}

void QdPlatformPlayerSetProperty(QdPlatformPlayer *player, uint32_t property, uint32_t type,
                                 const void *value) {
  player->setProperty(property, type, value);
}

void QdPlatformPlayerGetProperty(QdPlatformPlayer *player, uint32_t property, uint32_t type,
                                 void *r_value) {
  player->getProperty(property, type, r_value);
}

void QdPlatformPlayerCountTracks(QdPlatformPlayer *player, uint32_t *r_count) {
  player->countTracks(r_count);
}

bool QdPlatformPlayerFindTrackWithId(QdPlatformPlayer *player, uint32_t id, uint32_t *r_index) {
  return player->findTrackWithId(id, r_index);
}

void QdPlatformPlayerSetTrackProperty(QdPlatformPlayer *player, uint32_t index, uint32_t property,
                                      uint32_t type, const void *value) {
  player->setTrackProperty(index, property, type, value);
}

void QdPlatformPlayerGetTrackProperty(QdPlatformPlayer *player, uint32_t index, uint32_t property,
                                      uint32_t type, void *r_value) {
  player->getTrackProperty(index, property, type, r_value);
}

void QdPlatformPlayerReportFrameChanged(QdPlatformPlayer *player) {
  ReportToControl(player, [](void *control) { gPlatformPlayerReports->frameChanged(control); });
}

void QdPlatformPlayerReportMarkerReached(QdPlatformPlayer *player, int64_t time) {
  // The report runs before this call returns, so the time captured by value is simply passed
  // through.
  ReportToControl(player,
                  [time](void *control) { gPlatformPlayerReports->markerReached(control, time); });
}

void QdPlatformPlayerReportTimeChanged(QdPlatformPlayer *player) {
  ReportToControl(player, [](void *control) { gPlatformPlayerReports->timeChanged(control); });
}

void QdPlatformPlayerReportFinished(QdPlatformPlayer *player) {
  ReportToControl(player, [](void *control) { gPlatformPlayerReports->finished(control); });
}

void QdPlatformPlayerReportStateChanged(QdPlatformPlayer *player) {
  ReportToControl(player, [](void *control) { gPlatformPlayerReports->stateChanged(control); });
}

// Concerns no single player, so it skips the control lookup and is sent even when no control shows
// one.
void QdPlatformPlayerReportDesktopChanged() {
  gPlatformPlayerReports->desktopChanged();
}
