// The routines of play, prepare and record, the sound and movie functions and the media
// settings. Audio and video clips play from the stack's clip objects, from files, or audio from
// what a URL gives, on the platform's player, and player controls through their own. Recording
// goes to a WAVE file through GStreamer when the system has a capture device; without one it
// answers "not supported" once the privacy check passes.
#pragma once

#include <stdint.h>

#include "engine/object/object.h"
#include "engine/script/script.h"
#include "engine/stack/stack.h"

// The operations of play and prepare on a player: play, step back, step forward, pause,
// resume, stop.
enum QdPlayerOperation : uint32_t {
  kQdPlayerOperationPlay = 0,
  kQdPlayerOperationStepBack = 2,
  kQdPlayerOperationStepForward = 3,
  kQdPlayerOperationPause = 6,
  kQdPlayerOperationResume = 8,
  kQdPlayerOperationStop = 10,
};

// How play names a clip: by name (28) or after the word id (27).
enum : uint32_t {
  kQdClipReferenceById = 27,
  kQdClipReferenceByName = 28,
};

void QdExecMultimediaStopPlaying(QdExecContext &ctx);
void QdExecMultimediaPlayAudioClip(QdExecContext &ctx, QdStack *stack, uint32_t reference,
                                   QdStringRef clip, bool looping);
void QdExecMultimediaPlayVideoClip(QdExecContext &ctx, QdStack *stack, uint32_t reference,
                                   QdStringRef clip, bool looping, const QdPoint *location,
                                   QdStringRef options);
void QdExecMultimediaPrepareVideoClip(QdExecContext &ctx, QdStack *stack, uint32_t reference,
                                      QdStringRef clip, bool looping, const QdPoint *location,
                                      QdStringRef options);
void QdExecMultimediaPlayVideoOperation(QdExecContext &ctx, QdStack *stack, uint32_t reference,
                                        QdStringRef clip, QdPlayerOperation operation);
void QdExecMultimediaPlayLastVideoOperation(QdExecContext &ctx, QdPlayerOperation operation);
// `card_or_background` is 46 for a card's player and 45 for a background's.
void QdExecMultimediaPlayPlayerOperation(QdExecContext &ctx, QdStack *stack, uint32_t reference,
                                         QdStringRef player, uint32_t card_or_background,
                                         QdPlayerOperation operation);
// start player: opens the player's movie and plays it.
void QdExecMultimediaStartPlayer(QdExecContext &ctx, QdObject *player);
// stop player: a temporary player stops and closes, another pauses; any other object, or
// none, stops the playing sound.
void QdExecMultimediaStopPlayingObject(QdExecContext &ctx, QdObject *object);
void QdExecMultimediaRecord(QdExecContext &ctx, QdStringRef file);
void QdExecMultimediaPauseRecording(QdExecContext &ctx);
void QdExecMultimediaResumeRecording(QdExecContext &ctx);
void QdExecMultimediaStopRecording(QdExecContext &ctx);

// The sound and movie functions: the playing sound's name or "done", the movies' names or
// "done", and the queries of the old movie framework and of recording, which has no device.
void QdExecMultimediaEvalSound(QdExecContext &ctx, QdStringRef &r_value);
void QdExecMultimediaEvalMovies(QdExecContext &ctx, QdStringRef &r_value);
void QdExecMultimediaEvalQtversion(QdExecContext &ctx, QdStringRef &r_value);
void QdExecMultimediaEvalQteffects(QdExecContext &ctx, QdStringRef &r_value);
void QdExecMultimediaEvalRecordcompressiontypes(QdExecContext &ctx, QdStringRef &r_value);
void QdExecMultimediaEvalRecordformats(QdExecContext &ctx, QdStringRef &r_value);
void QdExecMultimediaEvalRecordloudness(QdExecContext &ctx, int32_t &r_value);

// The rate recording would use for the one asked for, in kHz.
double QdMultimediaSnapRecordRate(double kilohertz);
// Installs the workers of the recording, movie-framework and loudness settings; at start-up.
void QdExecMultimediaPropertiesInstall();

// prepare image: the image's first frame (or the file's, after the disk check) is decoded and
// kept in the image cache.
void QdExecInterfacePrepareImage(QdExecContext &ctx, QdObject *image);
void QdExecInterfacePrepareImageFile(QdExecContext &ctx, QdStringRef path);
