// play and prepare on the platform's player: a clip is first looked for among the stack's clip
// objects, whose samples or movie go to the player through a temporary file; else its name is
// taken as a file, else as a URL whose answer is the clip's data. Disk and network access are
// checked before a file or URL is touched. Player controls of the current card play, pause,
// step and stop through their own platform players.
#include "engine/commands/exec_multimedia.h"

#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/commands/command_settings.h"
#include "engine/controls/controls.h"
#include "engine/image/image.h"
#include "engine/properties/properties.h"
#include "foundation/api/auto_ref.h"
#include "platform/linux-system/linux_system.h"

namespace {

constexpr uint16_t kExecErrorClipId = 391;
// Longer names are the clip's data itself rather than a name, a file or a URL.
constexpr uint32_t kLongestClipName = 4095;

const char kNotPlaying[] = "videoClip is not playing";
const char kDone[] = "done";

// A clip named after the word id must be a whole number.
bool CheckReference(QdExecContext &ctx, uint32_t reference, QdStringRef clip) {
  if (reference != kQdClipReferenceById || QdStringIsInteger(clip)) return true;
  ctx.throwError(kExecErrorClipId);
  return false;
}

// Where a clip's data comes from.
enum class ClipSource { kDenied, kFile, kUrlData, kNothing };

struct FoundClip {
  ClipSource source = ClipSource::kNothing;
  // The file's path, in UTF-8.
  std::string path;
  QdAutoRef<QdValueRef> data;
};

bool IsFileUrl(QdStringRef url) {
  for (const char *scheme : {"file:", "binfile:", "resfile:"})
    if (QdStringBeginsWithCString(url, scheme, kQdStringOptionCompareCaseless)) return true;
  return false;
}

bool ToUtf8(QdStringRef text, std::string *r_text) {
  char *chars = nullptr;
  if (!QdStringConvertToUTF8String(text, &chars)) return false;
  *r_text = chars;
  QdMemoryDeallocate(chars);
  return true;
}

// A name with a scheme and its colon is a URL; any other name is first looked for as a file,
// which needs disk access, and then fetched as a URL when it may be one (a bare host name).
// Fetching needs network access, or disk access for the engine's own file URLs. A denial is
// the context's error.
FoundClip FindClip(QdExecContext &ctx, QdStringRef clip) {
  FoundClip found;
  uint32_t colon = 0;
  const bool url = QdUrlHasScheme(clip);
  if (!url || !QdStringFirstIndexOfChar(clip, ':', 0, kQdStringOptionCompareExact, &colon)) {
    if (!ctx.ensureDiskAllowed()) {
      found.source = ClipSource::kDenied;
      return found;
    }
    QdAutoRef<QdStringRef> resolved;
    if (QdOsResolvePath(clip, &resolved) && QdOsFileExists(resolved, 1) &&
        ToUtf8(resolved, &found.path)) {
      found.source = ClipSource::kFile;
      return found;
    }
    QdErrorReset();
    if (!url) return found;
  }
  if (!(IsFileUrl(clip) ? ctx.ensureDiskAllowed() : ctx.ensureNetworkAllowed())) {
    found.source = ClipSource::kDenied;
    return found;
  }
  QdAutoRef<QdValueRef> value;
  QdExecNetworkGetUrl(ctx, clip, &value);
  if (ctx.hasError() || QdValueIsEmpty(value)) return found;
  found.source = ClipSource::kUrlData;
  found.data.reset(value.take());
  return found;
}

// The data in a new file of the temporary folder; false when it cannot be written.
bool WriteTemporaryFile(QdExecContext &ctx, QdValueRef value, std::string *r_path) {
  QdAutoRef<QdDataRef> data;
  if (!QdExecConvertToData(ctx, value, &data)) return false;
  return QdClipWriteTemporaryFile(QdDataGetBytePtr(data), QdDataGetLength(data), r_path);
}

// The clip object of the kind in the stack (else the default stack): by id, or by name (a
// number there is tried as an id first, then as the clip's number).
QdObject *FindClipObject(QdStack *stack, QdChunkType type, uint32_t reference, QdStringRef clip) {
  if (stack == nullptr) stack = QdStackGetDefault();
  if (stack == nullptr) return nullptr;
  if (reference != kQdClipReferenceById) return stack->findObjectByIdName(type, clip);
  uint32_t id = 0;
  return QdReferenceTextToId(clip, &id) ? stack->resolveObjectById(type, id) : nullptr;
}

// The clip object's name, as the sound and the movie are called after it.
QdStringRef ClipObjectName(QdObject *clip) {
  return QdNameGetString(clip->getName());
}

// Opening a temporary movie for a file; clip data would go through a temporary file, which
// this engine does not make for movies.
void OpenVideoClip(QdExecContext &ctx, QdStack *stack, uint32_t reference, QdStringRef clip,
                   bool looping, bool paused) {
  if (!CheckReference(ctx, reference, clip)) return;
  if (QdObject *object = FindClipObject(stack, kQdChunkTypeVideoClip, reference, clip)) {
    std::string path;
    if (!static_cast<QdVideoClip *>(object)->writeTemporaryFile(&path)) {
      QdResultSetCString("error writing videoClip");
      return;
    }
    if (!QdMovieOpen(ClipObjectName(object), path.c_str(), looping, paused, true))
      QdResultSetCString("error reading videoClip");
    return;
  }
  if (QdStringGetLength(clip) > kLongestClipName) {
    QdResultSetCString("error writing videoClip");
    return;
  }
  FoundClip found = FindClip(ctx, clip);
  switch (found.source) {
    case ClipSource::kDenied:
      return;
    case ClipSource::kNothing:
      if (!ctx.hasError()) QdResultSetCString("no data in videoClip");
      return;
    case ClipSource::kUrlData:
      QdResultSetCString("error writing videoClip");
      return;
    case ClipSource::kFile:
      if (!QdMovieOpen(clip, found.path.c_str(), looping, paused, false))
        QdResultSetCString("error reading videoClip");
      return;
  }
}

// A movie by name: movies have no ids, so a clip named by id has none.
QdStringRef MovieName(uint32_t reference, QdStringRef clip) {
  return reference == kQdClipReferenceById ? nullptr : clip;
}

QdMovieAction ToMovieAction(QdPlayerOperation operation) {
  switch (operation) {
    case kQdPlayerOperationStepBack:
      return kQdMovieActionStepBack;
    case kQdPlayerOperationStepForward:
      return kQdMovieActionStepForward;
    case kQdPlayerOperationPause:
      return kQdMovieActionPause;
    case kQdPlayerOperationStop:
      return kQdMovieActionStop;
    case kQdPlayerOperationPlay:
    case kQdPlayerOperationResume:
      return kQdMovieActionPlay;
  }
  return kQdMovieActionPlay;
}

void StoreText(const char *text, QdStringRef &r_value) {
  if (!QdStringCreateWithCString(text, &r_value)) r_value = nullptr;
}

}  // namespace

void QdExecMultimediaStopPlaying(QdExecContext &) {
  QdSoundStop();
}

void QdExecMultimediaPlayAudioClip(QdExecContext &ctx, QdStack *stack, uint32_t reference,
                                   QdStringRef clip, bool looping) {
  QdSoundStop();
  if (QdObject *object = FindClipObject(stack, kQdChunkTypeAudioClip, reference, clip)) {
    if (!static_cast<QdAudioClip *>(object)->play(looping)) {
      QdResultSetCString("error reading audioClip");
      ctx.setStatus(kQdExecStatusError);
    }
    return;
  }
  FoundClip found = FindClip(ctx, clip);
  if (found.source == ClipSource::kDenied || ctx.hasError()) return;
  if (found.source == ClipSource::kNothing) {
    QdResultSetCString("no data in audioClip");
    return;
  }
  const bool temporary = found.source == ClipSource::kUrlData;
  if (temporary && !WriteTemporaryFile(ctx, found.data, &found.path)) {
    QdResultSetCString("error reading audioClip");
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  if (!QdSoundPlayFile(clip, found.path.c_str(), looping, temporary)) {
    QdResultSetCString("error reading audioClip");
    ctx.setStatus(kQdExecStatusError);
  }
}

void QdExecMultimediaPlayVideoClip(QdExecContext &ctx, QdStack *stack, uint32_t reference,
                                   QdStringRef clip, bool looping, const QdPoint *, QdStringRef) {
  if (!CheckReference(ctx, reference, clip)) return;
  QdProcessesCleanUp();
  // The clip's movie plays on when it is open already.
  QdStringRef name = MovieName(reference, clip);
  if (name != nullptr && QdMovieApply(name, kQdMovieActionPlay)) return;
  OpenVideoClip(ctx, stack, reference, clip, looping, false);
}

void QdExecMultimediaPrepareVideoClip(QdExecContext &ctx, QdStack *stack, uint32_t reference,
                                      QdStringRef clip, bool looping, const QdPoint *,
                                      QdStringRef) {
  OpenVideoClip(ctx, stack, reference, clip, looping, true);
}

void QdExecMultimediaPlayVideoOperation(QdExecContext &ctx, QdStack *, uint32_t reference,
                                        QdStringRef clip, QdPlayerOperation operation) {
  if (!CheckReference(ctx, reference, clip)) return;
  QdProcessesCleanUp();
  QdStringRef name = MovieName(reference, clip);
  if (name == nullptr || !QdMovieApply(name, ToMovieAction(operation)))
    QdResultSetCString(kNotPlaying);
}

void QdExecMultimediaPlayLastVideoOperation(QdExecContext &, QdPlayerOperation operation) {
  QdProcessesCleanUp();
  if (!QdMovieApply(nullptr, ToMovieAction(operation))) QdResultSetCString(kNotPlaying);
}

// The player control of the stack's current card (the default stack's without one): by id
// after the word id, else by name, else by number; groups are searched as the card shows them.
// The text as a number; false when it is none.
static bool TextAsNumber(QdStringRef text, double *r_number) {
  QdAutoRef<QdNumberRef> number;
  if (!QdNumberParse(text, &number)) {
    QdErrorReset();
    return false;
  }
  *r_number = QdNumberFetchAsReal(number);
  return true;
}

static QdPlayer *FindPlayerControl(QdStack *stack, uint32_t reference, QdStringRef name) {
  if (stack == nullptr) stack = QdStackGetDefault();
  QdCard *card = stack != nullptr ? stack->currentCard : nullptr;
  if (card == nullptr) return nullptr;
  double number = 0;
  const bool numbered = reference != kQdClipReferenceById && QdStringIsInteger(name) &&
                        TextAsNumber(name, &number) && number >= 1 && number < 32768;
  int16_t count = int16_t(numbered ? number - 1 : 0);
  for (QdCardObjectEntry *entry : QdListRange<QdCardObjectEntry>(card->objects)) {
    QdObject *object = card->resolveEntry(entry);
    QdControl *control = object != nullptr ? object->asControl() : nullptr;
    if (control == nullptr) continue;
    QdControl *found = nullptr;
    if (reference == kQdClipReferenceById) {
      double id = 0;
      if (TextAsNumber(name, &id) && id >= 0 && id < 4294967296.0)
        found = control->findById(kQdChunkTypePlayer, uint32_t(id), true);
    } else if (numbered) {
      found = control->findByNumber(kQdChunkTypePlayer, &count);
    } else {
      found = control->findByName(kQdChunkTypePlayer, name);
    }
    if (found != nullptr) return static_cast<QdPlayer *>(found);
  }
  return nullptr;
}

// Play and resume unpause the player (stopped and closed when it cannot play); the steps move
// one frame; pause pauses; stop stops and closes a temporary player and pauses any other.
static void ApplyPlayerOperation(QdPlayer *player, QdPlayerOperation operation) {
  switch (operation) {
    case kQdPlayerOperationPlay:
    case kQdPlayerOperationResume:
      if (!player->playStart()) {
        player->playStop();
        if (QdObjectHandle(player).isValid() && player->getOpenCount() != 0 &&
            player->isDisposable())
          player->close();
      }
      return;
    case kQdPlayerOperationStepBack:
      player->playStep(-1);
      return;
    case kQdPlayerOperationStepForward:
      player->playStep(1);
      return;
    case kQdPlayerOperationPause:
      player->playPause(true);
      return;
    case kQdPlayerOperationStop:
      if (player->isDisposable())
        player->playStop();
      else
        player->playPause(true);
      return;
  }
}

void QdExecMultimediaPlayPlayerOperation(QdExecContext &ctx, QdStack *stack, uint32_t reference,
                                         QdStringRef player, uint32_t,
                                         QdPlayerOperation operation) {
  if (!CheckReference(ctx, reference, player)) return;
  QdProcessesCleanUp();
  QdPlayer *found = FindPlayerControl(stack, reference, player);
  if (found == nullptr) {
    QdResultSetCString(kNotPlaying);
    return;
  }
  ApplyPlayerOperation(found, operation);
}

void QdExecMultimediaStartPlayer(QdExecContext &, QdObject *player) {
  static_cast<QdPlayer *>(player)->playStart();
}

void QdExecMultimediaStopPlayingObject(QdExecContext &ctx, QdObject *object) {
  if (object == nullptr || object->getChunkType() != kQdChunkTypePlayer) {
    QdExecMultimediaStopPlaying(ctx);
    return;
  }
  ApplyPlayerOperation(static_cast<QdPlayer *>(object), kQdPlayerOperationStop);
}

void QdExecMultimediaEvalSound(QdExecContext &, QdStringRef &r_value) {
  QdSoundPoll();
  QdStringRef name = QdSoundGetName();
  if (name != nullptr) {
    r_value = static_cast<QdStringRef>(QdValueRetain(name));
    return;
  }
  StoreText(kDone, r_value);
}

void QdExecMultimediaEvalMovies(QdExecContext &ctx, QdStringRef &r_value) {
  if (!QdMovieListNames(&r_value)) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  if (!QdStringIsEmpty(r_value)) return;
  QdValueRelease(r_value);
  StoreText(kDone, r_value);
}

void QdExecMultimediaEvalQtversion(QdExecContext &, QdStringRef &r_value) {
  StoreText("0.0", r_value);
}

void QdExecMultimediaEvalQteffects(QdExecContext &, QdStringRef &r_value) {
  StoreText("", r_value);
}

void QdExecMultimediaEvalRecordcompressiontypes(QdExecContext &, QdStringRef &r_value) {
  StoreText("", r_value);
  QdResultSetCString("not supported");
}

void QdExecMultimediaEvalRecordformats(QdExecContext &, QdStringRef &r_value) {
  StoreText("", r_value);
  QdResultSetCString("not supported");
}

void QdExecMultimediaEvalRecordloudness(QdExecContext &, int32_t &r_value) {
  r_value = 0;
  QdResultSetCString("not supported");
}

void QdExecMultimediaRecord(QdExecContext &ctx, QdStringRef file) {
  if (!ctx.ensurePrivacyAllowed()) return;
  QdAutoRef<QdStringRef> resolved;
  if (!QdOsResolvePath(file, &resolved)) {
    QdErrorReset();
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  if (!QdGstRecorderHasSource()) {
    QdResultSetCString("not supported");
    return;
  }
  // The recording writes the file, which needs disk access as any other written file does.
  if (!ctx.ensureDiskAllowed()) return;
  const uint32_t rate = uint32_t(gRecordRate * 1000 + 0.5);
  if (!QdGstRecorderStart(QdOsNativePathOf(resolved).c_str(), gRecordChannels,
                          gRecordSampleSize, rate)) {
    QdResultSetCString("not supported");
    return;
  }
  QdResultClear();
}

void QdExecMultimediaPauseRecording(QdExecContext &) {
  QdGstRecorderPause();
}

void QdExecMultimediaResumeRecording(QdExecContext &) {
  QdGstRecorderResume();
}

void QdExecMultimediaStopRecording(QdExecContext &) {
  QdGstRecorderStop();
}

// Decoding the first frame now keeps it in the image cache, so the first drawing is quick.
void QdExecInterfacePrepareImage(QdExecContext &, QdObject *object) {
  if (object == nullptr || object->getChunkType() != kQdChunkTypeImage) return;
  QdImage *image = static_cast<QdImage *>(object);
  if (image->rep == nullptr) return;
  QdImageGFrame frame = {nullptr, 1, 1};
  if (image->rep->lockImageFrame(0, image->getDensity(), frame))
    image->rep->unlockImageFrame(0, frame);
}

// The file is read into the shared representation of its path, which the cache keeps for
// the images that show it later.
void QdExecInterfacePrepareImageFile(QdExecContext &ctx, QdStringRef path) {
  if (!ctx.ensureDiskAllowed()) return;
  QdAutoRef<QdStringRef> resolved;
  if (!QdOsResolvePath(path, &resolved)) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  QdImageRep *rep = nullptr;
  if (!QdImageRepGetReferenced(resolved, &rep)) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  uint32_t width = 0, height = 0;
  rep->getGeometry(width, height);
  QdImageRepReleaseIfSet(rep);
}
