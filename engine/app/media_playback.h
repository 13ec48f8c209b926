// The engine's sound and its temporary movies: platform players opened on a file, each named
// after the clip that asked for it. One sound plays at a time; movies play side by side. An
// engine timer serves them every 250 ms while any plays, which also keeps a program without
// open stacks running until they end.
#pragma once

#include <stdint.h>

#include "foundation/foundation.h"
#include "platform/linux-system/linux_system.h"

// Plays the file as the engine's sound after stopping the one before. The sound is named
// after the last part of `clip`, the name the script gave; "playStopped" with that name goes
// to the current card of this moment's default stack when it ends. A temporary file is
// deleted with the sound. False when no player can open the file.
bool QdSoundPlayFile(QdStringRef clip, const char *path, bool looping, bool temporary);
// Plays samples in the format as the engine's sound through the PCM output, after stopping the
// one before, looping (65535 times) or once, at the output volume (0..65535). Without an output
// device nothing is heard, but the sound plays all the same for its duration (`seconds` a loop)
// and then stops as any sound does. False when the output fails.
bool QdSoundPlaySamples(QdStringRef clip, const QdPcmFormat &format, const uint8_t *samples,
                        size_t count, bool looping, uint16_t volume, double seconds);
// Ends the playing sound at once, as if it had played to its end.
void QdSoundStop();
// Ends the sound when its player has stopped; true while it plays.
bool QdSoundPoll();
// The playing sound's name (not retained), or null.
QdStringRef QdSoundGetName();

// What a script does to a temporary movie.
enum QdMovieAction : uint32_t {
  kQdMovieActionPlay,
  kQdMovieActionStepBack,
  kQdMovieActionStepForward,
  kQdMovieActionPause,
  kQdMovieActionStop,
};

// Opens the file in a new temporary movie named `name`, which plays at once unless `paused`.
// A movie shows in no window: its sound plays and its pictures go nowhere. A temporary file is
// deleted with the movie. False when no player can open the file.
bool QdMovieOpen(QdStringRef name, const char *path, bool looping, bool paused, bool temporary);
// Acts on the most recent movie of that name (null: the most recent movie). Stopping closes
// it. False when there is none.
bool QdMovieApply(QdStringRef name, QdMovieAction action);
// Whether a movie of that name is open.
bool QdMovieExists(QdStringRef name);
// The names of the open movies, most recent first, one per line; empty when there are none.
bool QdMovieListNames(QdStringRef *r_names);

// The loudness of every sound and movie, 0 to 100 (100 at start); setting clamps to that and
// reaches the players that play.
uint32_t QdMediaGetLoudness();
void QdMediaSetLoudness(int32_t loudness);

// The timer's message to the dispatcher, and its work: ends what finished and comes again
// while anything plays.
constexpr char kQdMediaPollMessage[] = "mediapoll";
void QdMediaPollTimer();
// Plays a visual effect's sound from the file of that name, when disk access is allowed;
// what the engine installs as the effects' sound player.
void QdMediaPlayEffectSound(QdStringRef sound);

// Stops and closes everything (shutdown, tests).
void QdMediaPlaybackReset();

// Whether a player control is playing. The controls library, above the engine's life, installs
// its answer at start-up; a playing player keeps the engine going without a display, as a
// pending message does, until its movie ends. Without it no player plays.
void QdMediaSetPlayerActivity(bool (*playing)());
bool QdMediaPlayersArePlaying();
