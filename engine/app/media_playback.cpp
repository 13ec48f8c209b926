// The sound and the temporary movies on platform players, and the engine timer that ends them
// when their players stop.
#include "engine/app/media_playback.h"

#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/app/message.h"
#include "engine/app/screen.h"
#include "engine/script/script.h"
#include "engine/stack/stack.h"
#include "foundation/api/auto_ref.h"
#include "platform/linux-system/linux_system.h"

namespace {

constexpr uint32_t kPollMilliseconds = 250;

// A platform player opened on a file, playing or paused.
struct Playback {
  QdPlatformPlayer *player = nullptr;
  // A sound of samples plays through this output instead of a player; without an output
  // device it has neither and ends at this time (QdOsGetCurrentTime).
  QdPcmOut *pcm = nullptr;
  double silentEnd = 0;
  QdAutoRef<QdStringRef> name;
  // Paused by a script, so a stopped player has not finished.
  bool paused = false;
  // A file of the engine's own, deleted with the playback.
  std::string temporary_file;
  // For the sound, the default stack when it started: its current card hears that it stopped.
  QdObjectHandle stack;
};

uint16_t gLoudness = 100;
Playback *gSound = nullptr;
// Most recent last.
std::vector<Playback *> gMovies;

void Close(Playback *playback) {
  if (playback->pcm != nullptr) {
    playback->pcm->reset();
    QdPcmOutClose(playback->pcm);
  } else if (playback->player != nullptr) {
    QdPlatformPlayerStop(playback->player);
    QdPlatformPlayerRelease(playback->player);
  }
  if (!playback->temporary_file.empty()) unlink(playback->temporary_file.c_str());
  delete playback;
}

// A new player playing the file from its start, or null when it cannot open it.
QdPlatformPlayer *OpenPlayer(const char *path, bool looping, bool paused) {
  QdPlatformPlayer *player = nullptr;
  if (!QdPlatformPlayerCreate(&player)) return nullptr;
  QdPlatformPlayerSetProperty(player, kQdPlatformPlayerPropertyFilename, 0, path);
  bool failed = true;
  QdPlatformPlayerGetProperty(player, kQdPlatformPlayerPropertyInvalidFilename, 0, &failed);
  if (failed) {
    QdPlatformPlayerRelease(player);
    return nullptr;
  }
  QdPlatformPlayerSetProperty(player, kQdPlatformPlayerPropertyLoop, 0, &looping);
  QdPlatformPlayerSetProperty(player, kQdPlatformPlayerPropertyVolume, 0, &gLoudness);
  if (!paused) QdPlatformPlayerStart(player, 1.0);
  return player;
}

bool Finished(const Playback &playback) {
  if (playback.pcm != nullptr) return playback.pcm->isDone();
  if (playback.player == nullptr) return QdOsGetCurrentTime() >= playback.silentEnd;
  return !playback.paused && !QdPlatformPlayerIsPlaying(playback.player);
}

void ScheduleTimer() {
  if (gScreen != nullptr && gDispatch != nullptr)
    gScreen->addPendingMessage(gDispatch, QdNAME(kQdMediaPollMessage), kPollMilliseconds);
}

bool AnyPlaying() {
  if (gSound != nullptr) return true;
  for (const Playback *movie : gMovies)
    if (!movie->paused) return true;
  return false;
}

// The text after the last slash, as a clip read from a file or URL is named.
bool LastComponent(QdStringRef clip, QdStringRef *r_name) {
  uint32_t slash = 0;
  const uint32_t length = QdStringGetLength(clip);
  if (QdStringLastIndexOfChar(clip, '/', length, kQdStringOptionCompareExact, &slash) &&
      slash + 1 < length)
    return QdStringCopySubstring(clip, QdRangeMake(slash + 1, length - slash - 1), r_name);
  *r_name = static_cast<QdStringRef>(QdValueRetain(clip));
  return true;
}

Playback *FindMovie(QdStringRef name) {
  for (auto it = gMovies.rbegin(); it != gMovies.rend(); ++it)
    if (name == nullptr || QdStringIsEqualTo((*it)->name, name, kQdStringOptionCompareCaseless))
      return *it;
  return nullptr;
}

void CloseMovie(Playback *movie) {
  std::erase(gMovies, movie);
  Close(movie);
}

}  // namespace

bool QdSoundPlayFile(QdStringRef clip, const char *path, bool looping, bool temporary) {
  QdSoundStop();
  QdAutoRef<QdStringRef> name;
  if (!LastComponent(clip, &name)) {
    if (temporary) unlink(path);
    return false;
  }
  QdPlatformPlayer *player = OpenPlayer(path, looping, false);
  if (player == nullptr) {
    if (temporary) unlink(path);
    return false;
  }
  gSound = new Playback;
  gSound->player = player;
  gSound->name.reset(name.take());
  gSound->stack = gDefaultStack;
  if (temporary) gSound->temporary_file = path;
  ScheduleTimer();
  return true;
}

bool QdSoundPlaySamples(QdStringRef clip, const QdPcmFormat &format, const uint8_t *samples,
                        size_t count, bool looping, uint16_t volume, double seconds) {
  QdSoundStop();
  QdAutoRef<QdStringRef> name;
  if (!LastComponent(clip, &name)) return false;
  // Without a device the sound is not heard, but it plays for its duration all the same.
  QdPcmOut *out = QdPcmOut::open(format, gQdPcmOutSink);
  if (out != nullptr) {
    out->setVolume(volume, volume);
    if (!out->write(samples, count, looping ? 65535 : 1)) {
      QdPcmOutClose(out);
      return false;
    }
  }
  gSound = new Playback;
  gSound->pcm = out;
  gSound->silentEnd = QdOsGetCurrentTime() + (looping ? 65535.0 : 1.0) * std::max(seconds, 0.0);
  gSound->name.reset(name.take());
  gSound->stack = gDefaultStack;
  ScheduleTimer();
  return true;
}

void QdSoundStop() {
  Playback *sound = gSound;
  if (sound == nullptr) return;
  gSound = nullptr;
  QdObject *stack = sound->stack.get();
  QdObject *card = stack != nullptr ? stack->getCard(0) : nullptr;
  // Queued, so a handler of the message runs after the command that stopped the sound.
  if (card != nullptr && gScreen != nullptr)
    gScreen->delayMessage(card, gNamePlayStopped, sound->name, nullptr);
  Close(sound);
}

bool QdSoundPoll() {
  if (gSound != nullptr && Finished(*gSound)) QdSoundStop();
  return gSound != nullptr;
}

QdStringRef QdSoundGetName() {
  return gSound != nullptr ? gSound->name.get() : nullptr;
}

bool QdMovieOpen(QdStringRef name, const char *path, bool looping, bool paused, bool temporary) {
  QdPlatformPlayer *player = OpenPlayer(path, looping, paused);
  if (player == nullptr) {
    if (temporary) unlink(path);
    return false;
  }
  auto *movie = new Playback;
  movie->player = player;
  if (temporary) movie->temporary_file = path;
  movie->name.reset(static_cast<QdStringRef>(QdValueRetain(name)));
  movie->paused = paused;
  gMovies.push_back(movie);
  if (!paused) ScheduleTimer();
  return true;
}

bool QdMovieApply(QdStringRef name, QdMovieAction action) {
  Playback *movie = FindMovie(name);
  if (movie == nullptr) return false;
  switch (action) {
    case kQdMovieActionPlay:
      QdPlatformPlayerStart(movie->player, 1.0);
      movie->paused = false;
      // A player that cannot play again is closed.
      if (!QdPlatformPlayerIsPlaying(movie->player)) {
        CloseMovie(movie);
        return true;
      }
      ScheduleTimer();
      return true;
    case kQdMovieActionStepBack:
    case kQdMovieActionStepForward:
      QdPlatformPlayerStop(movie->player);
      movie->paused = true;
      QdPlatformPlayerStepFrames(movie->player, action == kQdMovieActionStepBack ? -1 : 1);
      return true;
    case kQdMovieActionPause:
      QdPlatformPlayerStop(movie->player);
      movie->paused = true;
      return true;
    case kQdMovieActionStop:
      CloseMovie(movie);
      return true;
  }
  return true;
}

bool QdMovieExists(QdStringRef name) {
  return FindMovie(name) != nullptr;
}

bool QdMovieListNames(QdStringRef *r_names) {
  QdAutoRef<QdListRef> list;
  if (!QdListCreateWithDelimiterChar('\n', &list)) return false;
  for (auto it = gMovies.rbegin(); it != gMovies.rend(); ++it)
    if (!QdListAppend(list, (*it)->name)) return false;
  return QdListCopyAsString(list, r_names);
}

uint32_t QdMediaGetLoudness() {
  return gLoudness;
}

void QdMediaSetLoudness(int32_t loudness) {
  gLoudness = uint16_t(std::clamp(loudness, 0, 100));
  if (gSound != nullptr && gSound->player != nullptr)
    QdPlatformPlayerSetProperty(gSound->player, kQdPlatformPlayerPropertyVolume, 0, &gLoudness);
  for (Playback *movie : gMovies)
    QdPlatformPlayerSetProperty(movie->player, kQdPlatformPlayerPropertyVolume, 0, &gLoudness);
}

void QdMediaPollTimer() {
  QdSoundPoll();
  // A movie that played to its end closes, as a temporary player does.
  for (size_t i = gMovies.size(); i-- > 0;)
    if (Finished(*gMovies[i])) CloseMovie(gMovies[i]);
  if (AnyPlaying()) ScheduleTimer();
}

void QdMediaPlayEffectSound(QdStringRef sound) {
  if (!QdSecureIsAllowed(kQdSecureDisk)) return;
  QdAutoRef<QdStringRef> resolved;
  char *path = nullptr;
  if (!QdOsResolvePath(sound, &resolved) || !QdOsFileExists(resolved, 1) ||
      !QdStringConvertToUTF8String(resolved, &path)) {
    QdErrorReset();
    return;
  }
  QdSoundPlayFile(sound, path, false, false);
  QdMemoryDeallocate(path);
}

namespace {

bool NoPlayerPlays() {
  return false;
}

bool (*gPlayerActivity)() = NoPlayerPlays;

}  // namespace

void QdMediaSetPlayerActivity(bool (*playing)()) {
  gPlayerActivity = playing != nullptr ? playing : NoPlayerPlays;
}

bool QdMediaPlayersArePlaying() {
  return gPlayerActivity();
}

void QdMediaPlaybackReset() {
  QdGstRecorderStop();
  if (gSound != nullptr) {
    Close(gSound);
    gSound = nullptr;
  }
  while (!gMovies.empty()) CloseMovie(gMovies.back());
}
