// Media without a back end: what play, prepare and record answer when no audio output, movie
// player or capture device exists.
#include "engine/commands/exec_multimedia.h"

#include "platform/linux-system/linux_system.h"

namespace {

constexpr uint16_t kExecErrorClipId = 391;
// Longer names are the clip's data itself rather than a name, a file or a URL.
constexpr uint32_t kLongestClipName = 4095;

const char kNotPlaying[] = "videoClip is not playing";
const char kNotSupported[] = "not supported";

// A clip named after the word id must be a whole number.
bool CheckReference(QdExecContext &ctx, uint32_t reference, QdStringRef clip) {
  if (reference != kQdClipReferenceById || QdStringIsInteger(clip)) return true;
  ctx.throwError(kExecErrorClipId);
  return false;
}

QdStack *StackOrDefault(QdStack *stack) {
  if (stack != nullptr) return stack;
  return dynamic_cast<QdStack *>(gDefaultStack.get());
}

QdObject *FindInStack(QdStack *stack, QdChunkType type, QdStringRef name) {
  QdStack *in = StackOrDefault(stack);
  return in == nullptr ? nullptr : in->findObjectByIdName(type, name);
}

// Opening a temporary player for a clip object, a file or clip data: each needs a movie
// player, so none opens; the result says why.
void OpenVideoClip(QdExecContext &ctx, QdStack *stack, uint32_t reference, QdStringRef clip) {
  if (!CheckReference(ctx, reference, clip)) return;
  if (FindInStack(stack, kQdChunkTypeVideoClip, clip) != nullptr || QdOsFileExists(clip, 1)) {
    QdResultSetCString(kNotSupported);
    return;
  }
  // Clip data would be written to a temporary file for a player that this build lacks.
  if (QdStringGetLength(clip) > kLongestClipName) {
    QdResultSetCString("error writing videoClip");
    return;
  }
  QdResultSetCString("no data in videoClip");
}

}  // namespace

void QdExecMultimediaStopPlaying(QdExecContext &) {
  // No audio clip ever plays, so there is none to stop.
}

void QdExecMultimediaPlayAudioClip(QdExecContext &ctx, QdStack *, uint32_t, QdStringRef, bool) {
  // Playing stops the clip that plays first; without an audio output nothing else happens.
  QdExecMultimediaStopPlaying(ctx);
}

void QdExecMultimediaPlayVideoClip(QdExecContext &ctx, QdStack *stack, uint32_t reference,
                                   QdStringRef clip, bool, const QdPoint *, QdStringRef) {
  OpenVideoClip(ctx, stack, reference, clip);
}

void QdExecMultimediaPrepareVideoClip(QdExecContext &ctx, QdStack *stack, uint32_t reference,
                                      QdStringRef clip, bool, const QdPoint *, QdStringRef) {
  OpenVideoClip(ctx, stack, reference, clip);
}

void QdExecMultimediaPlayVideoOperation(QdExecContext &ctx, QdStack *, uint32_t reference,
                                        QdStringRef clip, QdPlayerOperation) {
  // No temporary player is ever opened, so none has the clip's name.
  if (!CheckReference(ctx, reference, clip)) return;
  QdResultSetCString(kNotPlaying);
}

void QdExecMultimediaPlayLastVideoOperation(QdExecContext &, QdPlayerOperation) {
  QdResultSetCString(kNotPlaying);
}

void QdExecMultimediaPlayPlayerOperation(QdExecContext &ctx, QdStack *stack, uint32_t reference,
                                         QdStringRef player, uint32_t, QdPlayerOperation) {
  if (!CheckReference(ctx, reference, player)) return;
  // A player control exists without a movie to drive it.
  bool found = FindInStack(stack, kQdChunkTypePlayer, player) != nullptr;
  QdResultSetCString(found ? kNotSupported : kNotPlaying);
}

void QdExecMultimediaRecord(QdExecContext &ctx, QdStringRef file) {
  if (!ctx.ensurePrivacyAllowed()) return;
  QdAutoRef<QdStringRef> resolved;
  if (!QdOsResolvePath(file, &resolved)) {
    QdErrorReset();
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  QdResultSetCString(kNotSupported);
}

void QdExecMultimediaPauseRecording(QdExecContext &) {
  // Nothing records, so there is nothing to pause.
}

void QdExecMultimediaResumeRecording(QdExecContext &) {
  // Nothing records, so there is nothing to resume.
}

void QdExecInterfacePrepareImage(QdExecContext &, QdObject *) {
  // Images decode their data when first drawn; there is no cache to fill ahead.
}

void QdExecInterfacePrepareImageFile(QdExecContext &, QdStringRef) {
  // As for image objects: a file's image is decoded when a control first shows it.
}
