// The player's life and playback: opening the movie into the platform player, mirroring the
// control's state into it, play, pause, step and stop, the callbacks, and the messages that
// playback sends, queued on the screen or delivered at once through the player's own timer step.
#include "engine/controls/player.h"

#include <math.h>
#include <unistd.h>

#include <algorithm>

#include "engine/app/app.h"
#include "engine/controls/player_list.h"
#include "engine/controls/player_popups.h"
#include "engine/script/script.h"

namespace {

QdNameRef NamePlayStarted() {
  return QdNAME("playStarted");
}
QdNameRef NamePlayPaused() {
  return QdNAME("playPaused");
}
QdNameRef NamePlaySelectionChanged() {
  return QdNAME("selectionChanged");
}
QdNameRef NameCurrentTimeChanged() {
  return QdNAME("currentTimeChanged");
}

// A name the platform player opens as a URL rather than as a file.
bool IsUrl(QdStringRef name) {
  return QdPlayerNameIsNetworkUrl(name) ||
         QdStringBeginsWithCString(name, "file:", kQdStringOptionCompareCaseless);
}

bool IsAbsolute(QdStringRef name) {
  return QdStringGetLength(name) > 0 && QdStringGetCharAtIndex(name, 0) == '/';
}

// Null and failed conversion both give an empty string. The converted buffer is copied and freed
// here, so callers own nothing extra.
std::string Utf8(QdStringRef text) {
  char *chars = nullptr;
  if (text == nullptr || !QdStringConvertToUTF8String(text, &chars)) return std::string();
  std::string result(chars);
  QdMemoryDeallocate(chars);
  return result;
}

bool Empty(QdStringRef text) {
  return text == nullptr || QdStringIsEmpty(text);
}

}  // namespace

// "file:" names do not count as network names here; IsUrl adds them, since the platform player
// opens them as URLs too.
bool QdPlayerNameIsNetworkUrl(QdStringRef name) {
  return QdUrlIsInternetUrl(name) ||
         QdStringBeginsWithCString(name, "rtsp:", kQdStringOptionCompareCaseless);
}

QdPlayer::QdPlayer() {
  rect = {0, 0, 128, 128};
  flags |= kQdObjectFlagTraversalOn;
  QdPlayerListPush(this);
}

// The platform player, the parsed callback entries and the temporary-file settings are not carried
// over. The copy makes its own platform player when it opens, and openMovie parses the callbacks
// again.
QdPlayer::QdPlayer(const QdPlayer &source)
    : QdControl(source),
      fileName(source.fileName),
      resolvedPath(source.resolvedPath),
      playRate(source.playRate),
      startTime(source.startTime),
      endTime(source.endTime),
      callbacks(source.callbacks),
      playLoudness(source.playLoudness),
      lastTime(source.lastTime),
      dontUseQT(source.dontUseQT),
      leftBalance(source.leftBalance),
      rightBalance(source.rightBalance),
      audioPan(source.audioPan) {
  QdPlayerListPush(this);
}

QdPlayer::~QdPlayer() {
  // removeReferences may have taken the player out of the list already, so QdPlayerListRemove has
  // to accept one that is no longer there.
  QdPlayerListRemove(this);
  releasePlatformPlayer();
}

QdControl *QdPlayer::clone(bool place, uint32_t placement, bool offset) {
  auto *copy = new QdPlayer(*this);
  if (place) copy->placeNew(offset ? 11 : placement, false);
  return copy;
}

// May be called repeatedly: the pointer is cleared, and a null one returns at once.
void QdPlayer::releasePlatformPlayer() {
  if (platformPlayer == nullptr) return;
  QdPlatformPlayerStop(platformPlayer);
  QdPlatformPlayerRelease(platformPlayer);
  platformPlayer = nullptr;
}

// True once there is a platform player and a file name, even if the movie failed to load;
// kQdPlayerStatePrepared is what tells of a successful load.
bool QdPlayer::hasMovie() const {
  return platformPlayer != nullptr && !Empty(fileName);
}

void QdPlayer::setPlatform(uint32_t property, const void *value) {
  if (hasMovie()) QdPlatformPlayerSetProperty(platformPlayer, property, 0, value);
}

// Leaves r_value untouched without a movie, so callers must fill in a default first.
void QdPlayer::getPlatform(uint32_t property, void *r_value) {
  if (hasMovie()) QdPlatformPlayerGetProperty(platformPlayer, property, 0, r_value);
}

void QdPlayer::setPlatformTime(uint32_t property, uint64_t time) {
  const int64_t value = int64_t(time);
  setPlatform(property, &value);
}

// With no movie, or a negative answer from the platform, the time is 0.
uint64_t QdPlayer::getPlatformTime(uint32_t property) {
  int64_t value = 0;
  getPlatform(property, &value);
  return value < 0 ? 0 : uint64_t(value);
}

uint64_t QdPlayer::getDuration() {
  return getPlatformTime(kQdPlatformPlayerPropertyDuration);
}

uint64_t QdPlayer::getTimeScale() {
  return getPlatformTime(kQdPlatformPlayerPropertyTimescale);
}

uint64_t QdPlayer::getCurrentTime() {
  return getPlatformTime(kQdPlatformPlayerPropertyCurrentTime);
}

uint64_t QdPlayer::getLoadedTime() {
  return getPlatformTime(kQdPlatformPlayerPropertyLoadedTime);
}

// The limit applies only with a movie: 500 in a movie of duration 300 becomes 300. Without one the
// time is kept as given in lastTime, and openMovie moves the movie there.
void QdPlayer::setCurrentTime(uint64_t time, bool notify) {
  if (hasMovie()) time = std::min(time, getDuration());
  lastTime = time;
  setPlatformTime(kQdPlatformPlayerPropertyCurrentTime, time);
  if (notify) handleTimeChanged();
}

void QdPlayer::syncBuffering(QdDrawContext *context) {
  if (platformPlayer == nullptr) return;
  constexpr uint32_t kStackStateEffectsRunning = 0x20000000;
  QdObject *stack = findStack();
  // One condition is enough to make the engine draw the frames. The native view is left to show
  // them only for an unselected player under the browse tool, with no effect running, no sprite
  // layer and no other kind of drawing context.
  const bool offscreen =
      (state & kQdObjectStateSelected) != 0 || getFlag(kQdPlayerFlagAlwaysBuffer) ||
      (stack != nullptr && (stack->state & kStackStateEffectsRunning) != 0) ||
      (context != nullptr && context->getType() != 0) || (layerFlags & kQdLayerFlagSprite) != 0 ||
      getEffectiveTool() != kQdToolNumberBrowse ||
      QdPlatformPlayerGetNativeView(platformPlayer) == nullptr;
  setPlatform(kQdPlatformPlayerPropertyOffscreen, &offscreen);
}

void QdPlayer::select() {
  QdControl::select();
  // Comes after the base call, because syncBuffering reads the selected state.
  syncBuffering(nullptr);
}

void QdPlayer::deselect() {
  QdControl::deselect();
  syncBuffering(nullptr);
}

void QdPlayer::syncSelection(bool notify) {
  if (!hasMovie()) return;
  const uint64_t start = getPlatformTime(kQdPlatformPlayerPropertyStartTime);
  const uint64_t end = getPlatformTime(kQdPlatformPlayerPropertyFinishTime);
  if (start != startTime || end != endTime) {
    // Half a selection counts as none: a start of 100 with no end sends 0 and 0. The control's own
    // startTime and endTime keep their values.
    const bool none = startTime == kQdPlayerNoTime || endTime == kQdPlayerNoTime;
    setPlatformTime(kQdPlatformPlayerPropertyStartTime, none ? 0 : startTime);
    setPlatformTime(kQdPlatformPlayerPropertyFinishTime, none ? 0 : endTime);
    if (notify) deliver(NamePlaySelectionChanged());
    redrawController();
  }
  // During shift play playPause has set the platform to ignore the selection, and sending the flag
  // again would undo that.
  if ((controllerState & kQdControllerShiftPlay) == 0) syncPlaySelection();
}

void QdPlayer::setStartTime(uint64_t time) {
  // Zero and kQdPlayerNoTime pass through without asking for the duration; other times are held to
  // the movie's length when there is one.
  if (time != 0 && time != kQdPlayerNoTime && hasMovie()) time = std::min(time, getDuration());
  startTime = time;
  setPlatformTime(kQdPlatformPlayerPropertyStartTime, time);
  redrawController();
}

void QdPlayer::syncEndTime() {
  setPlatformTime(kQdPlatformPlayerPropertyFinishTime, endTime);
  redrawController();
}

void QdPlayer::syncLooping() {
  const bool looping = getFlag(kQdPlayerFlagLooping);
  setPlatform(kQdPlatformPlayerPropertyLoop, &looping);
}

void QdPlayer::syncPlaySelection() {
  const bool value = getFlag(kQdPlayerFlagPlaySelection);
  setPlatform(kQdPlatformPlayerPropertyPlaySelection, &value);
}

void QdPlayer::syncShowSelection() {
  redrawController();
}

void QdPlayer::syncMirrored() {
  const bool value = getFlag(kQdPlayerFlagMirrored);
  setPlatform(kQdPlatformPlayerPropertyMirrored, &value);
}

// Asks the platform player instead of reading kQdPlayerStatePaused, which changes only as messages
// are handled. A player whose movie is not prepared counts as paused.
bool QdPlayer::isPaused() {
  if (platformPlayer == nullptr || (state & kQdPlayerStatePrepared) == 0) return true;
  return !QdPlatformPlayerIsPlaying(platformPlayer);
}

uint16_t QdPlayer::getPlayLoudness() {
  if ((state & kQdPlayerStatePrepared) != 0) {
    // Starts from the stored value, so a read that brings nothing leaves the loudness as it was.
    // The result is stored again, capped at 100.
    uint16_t volume = playLoudness;
    getPlatform(kQdPlatformPlayerPropertyVolume, &volume);
    playLoudness = std::min<uint16_t>(volume, 100);
  }
  return playLoudness;
}

// Only stores the value; syncPlayLoudness must follow for a prepared movie to hear of it.
void QdPlayer::setPlayLoudness(uint16_t loudness) {
  playLoudness = std::min<uint16_t>(loudness, 100);
}

void QdPlayer::syncPlayLoudness() {
  if ((state & kQdPlayerStatePrepared) != 0)
    setPlatform(kQdPlatformPlayerPropertyVolume, &playLoudness);
}

double QdPlayer::getBalance(uint32_t property) {
  // The same number picks the field and the platform property: 17 is leftBalance, 18 is
  // rightBalance, and any other value falls to audioPan. Before the movie is prepared only the
  // field is used.
  double *field = property == 17 ? &leftBalance : property == 18 ? &rightBalance : &audioPan;
  if ((state & kQdPlayerStatePrepared) != 0) getPlatform(property, field);
  return *field;
}

void QdPlayer::setBalance(uint32_t property, double value) {
  double *field = property == 17 ? &leftBalance : property == 18 ? &rightBalance : &audioPan;
  *field = value;
  if ((state & kQdPlayerStatePrepared) != 0) setPlatform(property, field);
}

QdRectangle QdPlayer::getContentRectangle() const {
  return getFlag(kQdObjectFlagShowBorder) ? QdRectangleInset(rect, borderWidth) : rect;
}

QdRectangle QdPlayer::getNativeLayerRectangle(const QdRectangle &) const {
  // The controller strip is taken off the bottom of the content area. The sum is done in int32_t
  // and held at 0, since a player shorter than the strip would otherwise wrap to a huge height.
  QdRectangle area = getContentRectangle();
  if (getFlag(kQdPlayerFlagShowController))
    area.height = uint16_t(std::max<int32_t>(0, int32_t(area.height) - kQdControllerHeight));
  return area;
}

// The control grows or shrinks by the strip's height, so the movie's own area keeps its size when
// the controller appears or goes.
void QdPlayer::controllerShownChanged(bool shown) {
  if (platformPlayer == nullptr) return;
  QdRectangle wanted = rect;
  const int32_t height =
      int32_t(rect.height) + (shown ? kQdControllerHeight : -kQdControllerHeight);
  wanted.height = uint16_t(std::max<int32_t>(0, height));
  layerSetRect(wanted, false);
}

void QdPlayer::sizeToMovie() {
  QdPlatformPlayerRectangle bounds = {0, 0, 0, 0};
  getPlatform(kQdPlatformPlayerPropertyMovieRect, &bounds);
  // The movie's size is recorded before the lock test, so it is known even for a player that keeps
  // its rectangle.
  movieWidth = bounds.width;
  movieHeight = bounds.height;
  if (getFlag(kQdObjectFlagLockLocation)) return;
  QdRectangle wanted = rect;
  // The wanted size is the movie plus controller and borders, centred on the old rectangle: 320 by
  // 240 with a border of 2 and no controller asks for 324 by 244. A movie with no height shrinks
  // the control to the controller strip and keeps its width.
  if (movieHeight != 0) {
    int32_t width = movieWidth, height = movieHeight;
    if (getFlag(kQdPlayerFlagShowController)) height += kQdControllerHeight;
    if (getFlag(kQdObjectFlagShowBorder)) {
      width += 2 * borderWidth;
      height += 2 * borderWidth;
    }
    wanted = QdRectangleCenterSize(rect, QdRectangle{0, 0, uint16_t(width), uint16_t(height)});
  } else {
    wanted.height = kQdControllerHeight;
  }
  if (wanted.x == rect.x && wanted.y == rect.y && wanted.width == rect.width &&
      wanted.height == rect.height)
    return;
  // Kept before the change, because layerRectChangedFrom needs the rectangle the control had.
  const QdRectangle old = rect;
  setRectangleAndLayer(wanted);
  layerRectChangedFrom(old, false);
}

QdRectangle QdPlayer::getFormattedRectangle() {
  // Before the movie is prepared this is the last recorded size, without border or controller;
  // playStop sets that size to 0 by 0.
  if ((state & kQdPlayerStatePrepared) == 0) return {0, 0, movieWidth, movieHeight};
  QdPlatformPlayerRectangle bounds = {0, 0, 0, 0};
  getPlatform(kQdPlatformPlayerPropertyMovieRect, &bounds);
  QdRectangle area = {0, 0, bounds.width, bounds.height};
  if (getFlag(kQdPlayerFlagShowController))
    area.height = uint16_t(area.height + kQdControllerHeight);
  // A negative inset enlarges the area by the border on each side.
  if (getFlag(kQdObjectFlagShowBorder)) area = QdRectangleInset(area, -int32_t(borderWidth));
  return area;
}

void QdPlayer::sendMarkers() {
  std::vector<int64_t> times;
  times.reserve(callbackEntries.size());
  for (const QdPlayerCallback &entry : callbackEntries) times.push_back(int64_t(entry.time));
  // The marker record only points into times, which has to outlive the setPlatform call. An empty
  // list is sent as well, with a count of 0.
  const QdPlatformPlayerMarkers markers = {times.data(), uint32_t(times.size())};
  setPlatform(kQdPlatformPlayerPropertyMarkers, &markers);
}

// Replaces all entries, and a null text leaves none. Without a movie the markers go nowhere, so
// openMovie calls this again with the stored text once one has loaded.
void QdPlayer::setCallbacks(QdStringRef text) {
  callbacks = QdAutoRef<QdStringRef>::Retained(text);
  callbackEntries.clear();
  // Each line: a time, a comma, a message name and an optional parameter; the scan ends at the
  // first line without a comma.
  const std::string all = Utf8(text);
  size_t at = 0;
  while (at < all.size()) {
    size_t end = all.find('\n', at);
    if (end == std::string::npos) end = all.size();
    const std::string line = all.substr(at, end - at);
    at = end + 1;
    const size_t comma = line.find(',');
    if (comma == std::string::npos) break;
    const std::string time_text = line.substr(0, comma);
    size_t name_start = comma + 1;
    while (name_start < line.size() && isspace(uint8_t(line[name_start]))) ++name_start;
    size_t name_end = name_start;
    while (name_end < line.size() && !isspace(uint8_t(line[name_end]))) ++name_end;
    QdPlayerCallback entry;
    char *stop = nullptr;
    const double time = strtod(time_text.c_str(), &stop);
    // Text that is no number, and times not above zero, become 0. The upper bound keeps the
    // conversion to uint64_t in range, as 2^64 is about 1.84e19.
    entry.time = stop != time_text.c_str() && time > 0 && time < 1.8e19 ? uint64_t(time) : 0;
    const std::string message = line.substr(name_start, name_end - name_start);
    // The parameter keeps its leading white space, and without one the time text stands in:
    // "1200,cue" passes "1200", and "1200,cue 5" passes " 5".
    const std::string parameter = name_end < line.size() ? line.substr(name_end) : time_text;
    QdAutoRef<QdStringRef> message_text;
    if (!QdStringCreateWithBytes(reinterpret_cast<const uint8_t *>(message.data()),
                                 uint32_t(message.size()), kQdStringEncodingUTF8, false,
                                 &message_text) ||
        !QdNameCreate(message_text, &entry.message) ||
        !QdStringCreateWithBytes(reinterpret_cast<const uint8_t *>(parameter.data()),
                                 uint32_t(parameter.size()), kQdStringEncodingUTF8, false,
                                 &entry.parameter)) {
      // The scan ends here too; entries already read are kept and their markers still sent.
      QdErrorReset();
      break;
    }
    callbackEntries.push_back(std::move(entry));
  }
  sendMarkers();
}

void QdPlayer::setFileName(QdStringRef name) {
  if (!Empty(fileName) && name != nullptr &&
      QdStringIsEqualTo(fileName, name, kQdStringOptionCompareExact)) {
    // The same name again leaves the movie as it is, and says so when it did not load.
    if (openCount != 0 && (state & kQdPlayerStatePrepared) == 0)
      QdResultSetCString("could not create movie reference");
    return;
  }
  // Has to run while fileName still holds the old name, since it may delete that file. It also
  // clears the prepared state, without which openMovie would return at once and never load the new
  // movie.
  playStop();
  // The selection belonged to the old movie.
  startTime = endTime = kQdPlayerNoTime;
  fileName = QdAutoRef<QdStringRef>::Retained(name);
  resolvedPath.reset();
  releasePlatformPlayer();
  if (openCount != 0) openMovie();
  layerRedrawAll();
}

// Only stores the settings and neither stops nor opens a movie, so call it before the player
// starts.
void QdPlayer::setupTemporary(QdStringRef file, bool deleteFile) {
  fileName = QdAutoRef<QdStringRef>::Retained(file);
  deleteFileWhenDone = deleteFile;
  disposable = true;
}

// Answers true with an empty file name as well, though nothing is then prepared; playStart
// therefore tests the name itself. It does nothing while the control is not open.
bool QdPlayer::openMovie() {
  if ((state & kQdPlayerStatePrepared) != 0) return true;
  if (openCount == 0) return false;
  if (platformPlayer == nullptr && !QdPlatformPlayerCreate(&platformPlayer)) {
    platformPlayer = nullptr;
    return false;
  }
  // The movie's view goes into the stack's window when it has one; without a window the movie
  // still plays, and its frames are drawn by the engine.
  if (void *window = getStackWindow()) QdPlatformPlayerLoad(platformPlayer, window);
  QdAutoRef<QdStringRef> resolved;
  if (!Empty(fileName)) {
    if (IsUrl(fileName) || IsAbsolute(fileName)) {
      resolved = QdAutoRef<QdStringRef>::Retained(fileName);
    } else {
      // A file beside the stack's file comes first; any other name is tried as given, from
      // the current folder.
      QdStack *stack = QdObjectFindStack(this);
      if (stack == nullptr || !stack->resolveRelativePath(fileName, &resolved) ||
          !QdOsFileExists(resolved, 1)) {
        // Falling back to the name as given is not a failure, so any error left by the lookup is
        // dropped.
        QdErrorReset();
        resolved = QdAutoRef<QdStringRef>::Retained(fileName);
      }
    }
  }
  resolvedPath =
      resolved.get() != nullptr ? resolved : QdAutoRef<QdStringRef>::Retained(kQdEmptyString);
  if (Empty(fileName)) return true;
  // A file needs disk access, a URL network access, as for any other media a script opens.
  const bool url = IsUrl(resolvedPath);
  const bool allowed = QdSecureIsAllowed(
      url && !QdStringBeginsWithCString(resolvedPath, "file:", kQdStringOptionCompareCaseless)
          ? kQdSecureNetwork
          : kQdSecureDisk);
  const std::string path = Utf8(resolvedPath);
  // Whether the engine draws the frames is settled before the movie loads, so the platform
  // player builds its pipeline once: it does unless the movie can show in a native view.
  const bool offscreen = getFlag(kQdPlayerFlagAlwaysBuffer) ||
                         QdPlatformPlayerGetNativeView(platformPlayer) == nullptr;
  setPlatform(kQdPlatformPlayerPropertyOffscreen, &offscreen);
  // Starts as true, so a refused permission ends in the same message as a file that cannot be
  // loaded, and the platform player is never given the path.
  bool failed = true;
  if (allowed) {
    QdPlatformPlayerSetProperty(
        platformPlayer, url ? kQdPlatformPlayerPropertyUrl : kQdPlatformPlayerPropertyFilename, 0,
        path.c_str());
    QdPlatformPlayerGetProperty(platformPlayer, kQdPlatformPlayerPropertyInvalidFilename, 0,
                                &failed);
  }
  if (failed) {
    QdResultSetCString("could not create movie reference");
    return false;
  }
  sizeToMovie();
  // A movie just opened stands at its start already.
  if (lastTime != 0) setPlatformTime(kQdPlatformPlayerPropertyCurrentTime, lastTime);
  syncLooping();
  syncMirrored();
  playRate = 0;
  syncSelection(false);
  syncPlaySelection();
  setCallbacks(callbacks);
  layerRedrawAll();
  // A movie starts out paused, so the first playPause(false) sends playStarted. The prepared bit
  // must be set before syncPlayLoudness, which does nothing without it.
  state |= kQdPlayerStatePrepared | kQdPlayerStatePaused;
  syncPlayLoudness();
  QdResultClear();
  return true;
}

bool QdPlayer::playStart() {
  if (!openMovie() || Empty(fileName)) return false;
  // The native view is attached only if the control has no layer yet and the engine is not set to
  // draw every frame itself.
  if (platformPlayer != nullptr && !getFlag(kQdPlayerFlagAlwaysBuffer) &&
      getNativeLayer() == nullptr)
    if (void *view = QdPlatformPlayerGetNativeView(platformPlayer)) setNativeLayerView(view);
  return playPause(false);
}

bool QdPlayer::playPause(bool pause) {
  if ((state & kQdPlayerStatePrepared) == 0) return false;
  // Read before anything else, because finishing shift play and delivering a message can both
  // change the bit. A call that does not change the state sends no message.
  const bool was_paused = (state & kQdPlayerStatePaused) != 0;
  if (pause) {
    finishShiftPlay();
    if (platformPlayer != nullptr) QdPlatformPlayerStop(platformPlayer);
    playRate = 0;
  } else {
    // Shift play has to run past the ends of the selection, so the selection limit is lifted while
    // it lasts.
    const bool selection_only =
        getFlag(kQdPlayerFlagPlaySelection) && (controllerState & kQdControllerShiftPlay) == 0;
    setPlatform(kQdPlatformPlayerPropertyPlaySelection, &selection_only);
    double rate = 1.0;
    getPlatform(kQdPlatformPlayerPropertyPlayRate, &rate);
    // A platform rate of 0 would start the movie standing still, so normal speed is used instead.
    if (rate == 0) rate = 1.0;
    playRate = rate;
    if (platformPlayer != nullptr) QdPlatformPlayerStart(platformPlayer, rate);
  }
  // The handler that deliver runs may delete this player, so no member may be touched after it
  // until the handle has been checked.
  QdObjectHandle self(this);
  if (was_paused && !pause)
    deliver(NamePlayStarted());
  else if (!was_paused && pause)
    deliver(NamePlayPaused());
  if (!self.isValid()) return true;
  setStateFlag(pause, kQdPlayerStatePaused);
  redrawController();
  return true;
}

// Expects playRate to be set already: 0 stops the movie, anything else starts it. Messages go out
// only when this changes the paused state, and the handle guards against a handler that deletes
// the player.
void QdPlayer::applyPlayRate() {
  if (hasMovie()) {
    if (playRate != 0) {
      setPlatform(kQdPlatformPlayerPropertyPlayRate, &playRate);
      QdPlatformPlayerStart(platformPlayer, playRate);
    } else {
      QdPlatformPlayerStop(platformPlayer);
    }
  }
  QdObjectHandle self(this);
  if (playRate != 0 && (state & kQdPlayerStatePaused) != 0) {
    deliver(NamePlayStarted());
    if (self.isValid()) state &= ~kQdPlayerStatePaused;
  } else if (playRate == 0 && (state & kQdPlayerStatePaused) == 0) {
    deliver(NamePlayPaused());
    if (self.isValid()) state |= kQdPlayerStatePaused;
  }
  if (self.isValid()) redrawController();
}

void QdPlayer::playStep(int32_t frames) {
  if ((state & kQdPlayerStatePrepared) != 0 && platformPlayer != nullptr)
    QdPlatformPlayerStepFrames(platformPlayer, frames);
}

void QdPlayer::playStop() {
  movieWidth = movieHeight = 0;
  // Nothing past this point happens for a movie that was never prepared, including deleting a
  // temporary file or a disposable player.
  if ((state & kQdPlayerStatePrepared) == 0) return;
  finishShiftPlay();
  state &= ~(kQdPlayerStatePrepared | kQdPlayerStatePaused);
  // The next movie must start at its beginning and not at the old position.
  lastTime = 0;
  if (platformPlayer != nullptr) {
    QdPlatformPlayerStop(platformPlayer);
    if (getNativeLayer() != nullptr) setNativeLayerView(nullptr);
  }
  redrawController();
  if (deleteFileWhenDone && !Empty(fileName)) {
    const std::string path = Utf8(fileName);
    ::unlink(path.c_str());
    // Forgetting the name keeps a later stop from deleting the same path again.
    fileName.reset();
  }
  // Comes last, since the object may be gone once deleteObject returns. If it was accepted but the
  // object still exists, its deletion is scheduled.
  if (disposable) {
    QdObjectHandle self(this);
    if (deleteObject(false) && self.isValid()) scheduleDeletion(false);
  }
}

uint32_t QdPlayer::open() {
  const uint32_t count = QdControl::open();
  // Only the first open loads the movie. The result of openMovie is not used, so the control opens
  // even when its movie does not.
  if (count != 1) return count;
  openMovie();
  if (platformPlayer != nullptr && !getFlag(kQdPlayerFlagAlwaysBuffer) &&
      getNativeLayer() == nullptr)
    if (void *view = QdPlatformPlayerGetNativeView(platformPlayer)) setNativeLayerView(view);
  return count;
}

uint32_t QdPlayer::close() {
  const uint32_t count = QdControl::close();
  // Popups close on each call, while the movie is let go only when the open count reaches 0.
  QdPlayerPopupsCloseFor(this);
  if (count != 0) return count;
  // Marks the whole of playStop as part of closing, for code that runs during it.
  state |= kQdPlayerStateClosing;
  playStop();
  state &= ~kQdPlayerStateClosing;
  // playStop returns early when the movie did not load, yet open may have attached a view, so it
  // is taken off here before its platform player is released.
  if (getNativeLayer() != nullptr) setNativeLayerView(nullptr);
  releasePlatformPlayer();
  return count;
}

void QdPlayer::removeReferences() {
  while (openCount != 0) close();
  QdPlayerPopupsCloseFor(this);
  // For a player already closed this finds nothing prepared and returns early.
  playStop();
  // Out of the list while handles to the player still read it, so the list stays linked.
  QdPlayerListRemove(this);
  QdControl::removeReferences();
}

void QdPlayer::updateNativeLayerTool(uint32_t tool) {
  // Any tool but browse and help pauses the movie; this happens before the base class deals with
  // the layer.
  if (tool != kQdToolNumberBrowse && tool != kQdToolNumberHelp) playPause(true);
  QdControl::updateNativeLayerTool(tool);
}

// Runs takeTimerMessage at once, as for a queued message. The script gets the message only if that
// step did not use it up and the player still exists.
void QdPlayer::deliver(QdNameRef message) {
  QdAutoRef<QdProperListRef> parameters;
  QdObjectHandle self(this);
  if (takeTimerMessage(message, parameters) || !self.isValid()) return;
  QdObjectSendMessage(this, message);
}

// With no screen the message is dropped. The ping follows the queueing, so a waiting event loop
// finds the message when it wakes.
void QdPlayer::queue(QdNameRef message, QdStringRef parameter) {
  if (gScreen == nullptr) return;
  gScreen->delayMessage(this, message, parameter, nullptr);
  gScreen->pingWait();
}

// True means the message is used up here and must not reach the script; false lets it go on after
// the state has been brought up to date.
bool QdPlayer::takeTimerMessage(QdNameRef message, QdAutoRef<QdProperListRef> &x_parameters) {
  if (QdNameIsEqualToCaseless(message, NamePlayStarted())) {
    state &= ~kQdPlayerStatePaused;
    redrawController();
    return false;
  }
  if (QdNameIsEqualToCaseless(message, gNamePlayStopped)) {
    state |= kQdPlayerStatePaused;
    redrawController();
    finishShiftPlay();
    if (!disposable) return false;
    // This can delete the player, so nothing of it may be used afterwards, and true keeps the
    // message from being sent to it.
    playStop();
    return true;
  }
  if (QdNameIsEqualToCaseless(message, NamePlayPaused())) {
    state |= kQdPlayerStatePaused;
    redrawController();
    finishShiftPlay();
    return false;
  }
  if (QdNameIsEqualToCaseless(message, NameCurrentTimeChanged())) {
    // Cleared before the script runs, so a time change during the handler can queue the next
    // message.
    state &= ~kQdPlayerStateTimeQueued;
    // The script sees the time at delivery, not the time when the message was queued.
    if (x_parameters.get() != nullptr && QdProperListGetLength(x_parameters) != 0) {
      QdAutoRef<QdStringRef> now;
      QdAutoRef<QdProperListRef> replaced;
      if (QdStringFormat(&now, "%llu", static_cast<unsigned long long>(getCurrentTime()))) {
        QdValueRef value = now.get();
        // If the new list cannot be made, the parameters queued with the message stay in place.
        if (QdProperListCreate(&value, 1, &replaced)) x_parameters = replaced;
      }
      QdErrorReset();
    }
    return false;
  }
  if (QdNameIsEqualToCaseless(message, gNameInternal)) {
    controllerRepeat();
    // The step asks for itself again as long as the player is pressed, and stops by itself once
    // the press ends.
    if (gScreen != nullptr && (state & kQdObjectStatePressed) != 0)
      gScreen->addPendingMessage(this, gNameInternal, gBlinkRate);
    return true;
  }
  return false;
}

void QdPlayer::handleTimeChanged() {
  if ((controllerState & kQdControllerShiftPlay) != 0) {
    // Letting go of Shift ends shift play by pausing; this time change is still applied to the
    // selection below.
    if ((gModifierState & kQdModifierShift) == 0) playPause(true);
    const uint64_t now = getCurrentTime();
    // A time inside the selection moves its start and one past it moves its end. With 100 to 200,
    // a time of 150 gives 150 to 200, one of 250 gives 100 to 250, and one of 50 changes nothing.
    if (now >= startTime && now <= endTime)
      startTime = now;
    else if (now > endTime)
      endTime = now;
    syncSelection(true);
  }
  redrawController();
  // At most one currentTimeChanged waits at a time, so fast playback cannot flood the queue.
  if ((state & kQdPlayerStateTimeQueued) != 0) return;
  QdAutoRef<QdStringRef> time;
  if (!QdStringFormat(&time, "%llu", static_cast<unsigned long long>(getCurrentTime()))) {
    QdErrorReset();
    return;
  }
  // Set only once the text exists; set earlier, a failed format would block all later time
  // messages.
  state |= kQdPlayerStateTimeQueued;
  queue(NameCurrentTimeChanged(), time);
}

// Only entries with exactly this time fire, and several with the same time are queued in the order
// of the callback text.
void QdPlayer::triggerCallbacksAt(uint64_t time) {
  for (const QdPlayerCallback &entry : callbackEntries)
    if (entry.time == time && gScreen != nullptr)
      gScreen->delayMessage(this, entry.message, entry.parameter, nullptr);
  if (gScreen != nullptr) gScreen->pingWait();
}

void QdPlayer::handlePlayStopped() {
  // Only the rate changes now. The paused bit, the controller redraw and the end of a disposable
  // player wait until takeTimerMessage handles the queued message.
  playRate = 0;
  if (gScreen != nullptr) gScreen->delayMessage(this, gNamePlayStopped, nullptr, nullptr);
}
