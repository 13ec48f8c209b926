// The player's property table, consulted before the controls' table: the file, the times and
// the selection, the rate, the loudness and balance, the flags the platform player mirrors, the
// callbacks, the tracks and the sizes the movie gives. Times are numbers of movie time units.
#include <math.h>
#include <string.h>

#include <algorithm>

#include "engine/controls/player.h"
#include "engine/properties/properties.h"
#include "engine/script/script.h"

namespace {

// The casts are unchecked, so these accessors may be reached only through a table that belongs to
// a player.
QdPlayer *Self(void *reference) {
  return static_cast<QdPlayer *>(static_cast<QdObjectPropertyRef *>(reference)->object);
}

// The arguments are not in the structure's order: the effective property comes second there but
// sixth here, so that plain rows can leave it out. A null setter marks a row that has a getter
// alone.
constexpr QdPropertyInfo Row(uint32_t property, QdPropertyType type, QdPropertyGetter getter,
                             QdPropertySetter setter, const void *typeInfo = nullptr,
                             uint8_t effective = 0, uint8_t hasEffective = 0) {
  return {
      property, effective, type, typeInfo, getter, setter, hasEffective, 0, kQdPropertyModeObject};
}

template <uint32_t kBits>
void GetFlag(QdExecContext *, void *reference, void *r_value) {
  *static_cast<bool *>(r_value) = Self(reference)->getFlag(kBits);
}

template <uint32_t kBits>
void SetFlag(QdExecContext *, void *reference, const void *value) {
  // Whether the flag changed is not looked at, so this setter suits flags that need neither a call
  // to the platform player nor a redraw at once. SetSyncedFlag serves those that do.
  Self(reference)->changeFlag(*static_cast<const bool *>(value), kBits);
}

// Takes a value and drops it, for a property that scripts may set without effect.
void Ignore(QdExecContext *, void *, const void *) {}

double &OutDouble(void *r_value) {
  return *static_cast<double *>(r_value);
}

double InDouble(const void *value) {
  return *static_cast<const double *>(value);
}

bool InBool(const void *value) {
  return *static_cast<const bool *>(value);
}

// A number a script gave as a time: negatives and NaN are 0.
uint64_t ToTime(double value) {
  // Written as a negated comparison because each comparison with NaN is false; a plain "value <=
  // 0" would let NaN through to the cast.
  if (!(value > 0)) return 0;
  // Converting a double beyond the range of 64 bits is undefined, so values from just below 2^64
  // on become the largest time. Smaller ones lose their fraction: 7.9 becomes 7.
  if (value >= 1.8e19) return UINT64_MAX;
  return uint64_t(value);
}

// The result carries a reference of its own, which the receiver must release. A null text is given
// out as the empty string, so rows of the plain string type never yield null.
void PutText(void *r_value, QdStringRef text) {
  *static_cast<QdStringRef *>(r_value) =
      QdStringRef(QdValueRetain(text != nullptr ? text : kQdEmptyString));
}

void GetFileName(QdExecContext *, void *reference, void *r_value) {
  // Unlike PutText this keeps null, which the optional string type of the row allows, so a player
  // without a file name can be told from one with an empty name.
  QdStringRef name = Self(reference)->fileName.get();
  *static_cast<QdStringRef *>(r_value) =
      name != nullptr ? QdStringRef(QdValueRetain(name)) : nullptr;
}

// A script naming a movie opens it: a file needs disk access and a URL network access.
void SetFileName(QdExecContext *ctx, void *reference, const void *value) {
  const QdStringRef *text = static_cast<const QdStringRef *>(value);
  // No value at all counts as the empty name. An empty name opens nothing from disk or network, so
  // it passes without an access check.
  QdStringRef name = text != nullptr ? *text : kQdEmptyString;
  if (!QdStringIsEmpty(name)) {
    const bool internet = QdPlayerNameIsNetworkUrl(name);
    // The check must come before setFileName. When access is refused the function returns here and
    // the player keeps the movie it had.
    if (!(internet ? ctx->ensureNetworkAllowed() : ctx->ensureDiskAllowed())) return;
  }
  Self(reference)->setFileName(name);
}

void GetCurrentTime(QdExecContext *, void *reference, void *r_value) {
  OutDouble(r_value) = double(Self(reference)->getCurrentTime());
}

void SetCurrentTime(QdExecContext *, void *reference, const void *value) {
  // The script's number goes through ToTime first, so -5 seeks to 0 and 12.7 to 12.
  Self(reference)->setCurrentTime(ToTime(InDouble(value)), false);
}

void GetDuration(QdExecContext *, void *reference, void *r_value) {
  OutDouble(r_value) = double(Self(reference)->getDuration());
}

void GetLoadedTime(QdExecContext *, void *reference, void *r_value) {
  OutDouble(r_value) = double(Self(reference)->getLoadedTime());
}

void GetTimeScale(QdExecContext *, void *reference, void *r_value) {
  OutDouble(r_value) = double(Self(reference)->getTimeScale());
}

template <uint32_t kFlag, void (QdPlayer::*kSync)()>
void SetSyncedFlag(QdExecContext *, void *reference, const void *value) {
  QdPlayer *player = Self(reference);
  // The platform player is told only when changeFlag reports a change, so setting a flag to the
  // value it has already costs nothing. The flag is stored before the sync, which takes no
  // argument and has to read it from the player.
  if (player->changeFlag(InBool(value), kFlag)) (player->*kSync)();
}

void GetPaused(QdExecContext *, void *reference, void *r_value) {
  *static_cast<bool *>(r_value) = Self(reference)->isPaused();
}

void SetPaused(QdExecContext *, void *reference, const void *value) {
  // Despite the order of the words in playPause, true means pause, which is why the property's
  // value can be passed on as it is.
  Self(reference)->playPause(InBool(value));
}

void GetPlayRate(QdExecContext *, void *reference, void *r_value) {
  OutDouble(r_value) = Self(reference)->playRate;
}

// The rate is stored as given, without the slider's limits of -3 and 3, and must be stored before
// applyPlayRate, which takes no argument. This setter itself sends no "playRateChanged"; the popup
// sends that when a drag ends.
void SetPlayRate(QdExecContext *, void *reference, const void *value) {
  QdPlayer *player = Self(reference);
  player->playRate = InDouble(value);
  player->applyPlayRate();
}

template <uint64_t QdPlayer::*kField>
void GetSelectionTime(QdExecContext *, void *reference, void *r_value) {
  // An optional double comes as a pointer to a pointer. Setting the inner pointer to null reports
  // no value; otherwise the number is written through it into storage the caller supplied. The
  // field to read is a template argument, so one getter serves both ends.
  double **slot = static_cast<double **>(r_value);
  const uint64_t time = Self(reference)->*kField;
  if (time == kQdPlayerNoTime)
    *slot = nullptr;
  else
    **slot = double(time);
}

// No value clears the selection. A start without an end runs to the movie's end, an end
// without a start runs from its beginning, and the other end moves when the two would cross.
template <bool kStart>
void SetSelectionTime(QdExecContext *, void *reference, const void *value) {
  QdPlayer *player = Self(reference);
  if (value == nullptr) {
    // Clearing either end clears both, so the selection is never left with one end.
    player->startTime = player->endTime = kQdPlayerNoTime;
  } else {
    const uint64_t duration = player->getDuration();
    uint64_t time = ToTime(InDouble(value));
    // A duration of 0 sets no limit, so a time given while no length is known is kept as it is
    // instead of being cut to 0.
    if (duration != 0) time = std::min(time, duration);
    if (kStart) {
      player->startTime = time;
      // With a duration of 1000, a start of 400 and no end gives 400 to 1000. The next line
      // handles crossing: a start of 700 on a selection of 200 to 500 gives 700 to 700. It also
      // covers a duration of 0, where the end just set to 0 is raised to the start.
      if (player->endTime == kQdPlayerNoTime) player->endTime = duration;
      player->endTime = std::max(player->endTime, time);
    } else {
      player->endTime = time;
      // The mirror case: an end of 300 without a start gives 0 to 300, and an end of 100 on a
      // selection of 200 to 500 gives 100 to 100.
      if (player->startTime == kQdPlayerNoTime) player->startTime = 0;
      player->startTime = std::min(player->startTime, time);
    }
  }
  // Runs for a cleared selection as well as a changed one, after both ends have their final
  // values.
  player->syncSelection(true);
}

void SetShowController(QdExecContext *, void *reference, const void *value) {
  QdPlayer *player = Self(reference);
  // Nothing happens when the bar is already in the wanted state. Otherwise the player adjusts to
  // the bar first and is redrawn after, so the drawing shows the new arrangement.
  if (player->changeFlag(InBool(value), kQdPlayerFlagShowController)) {
    player->controllerShownChanged(InBool(value));
    player->layerRedrawAll();
  }
}

// Stores the flag and asks for no redraw, unlike the controller's setter.
void SetShowBadge(QdExecContext *, void *reference, const void *value) {
  Self(reference)->changeFlag(InBool(value), kQdPlayerFlagShowBadge);
}

void GetCallbacks(QdExecContext *, void *reference, void *r_value) {
  PutText(r_value, Self(reference)->callbacks.get());
}

void SetCallbacks(QdExecContext *, void *reference, const void *value) {
  // The value is read without a null test, which fits the row's plain string type; the optional
  // types are the ones whose setters test for null.
  Self(reference)->setCallbacks(*static_cast<const QdStringRef *>(value));
}

void GetZero(QdExecContext *, void *, void *r_value) {
  *static_cast<int32_t *>(r_value) = 0;
}

// Answers for the nodes and hotspots, which read as empty text whatever the movie is. Going
// through PutText gives the receiver a reference it can release, as with other texts.
void GetEmptyText(QdExecContext *, void *, void *r_value) {
  PutText(r_value, kQdEmptyString);
}

// Bit positions of the media types; sprites and flash share one.
const QdExecEnumEntry kMediaTypeEntries[] = {{"video", 0, 0}, {"audio", 1, 0},  {"text", 2, 0},
                                             {"qtvr", 3, 0},  {"sprite", 4, 0}, {"flash", 4, 1}};
// The 6 is the number of entries above and must change with them. A value of 3 has bits 0 and 1
// set and so stands for video and audio.
const QdExecEnumTypeInfo kMediaTypes = {"Interface.MediaTypes", 6, kMediaTypeEntries};

void GetMediaTypes(QdExecContext *, void *reference, void *r_value) {
  QdPlayer *player = Self(reference);
  // Starting from 0 makes a player without a platform player report an empty set.
  uint32_t types = 0;
  if (player->platformPlayer != nullptr)
    QdPlatformPlayerGetProperty(player->platformPlayer, kQdPlatformPlayerPropertyMediaTypes, 20,
                                &types);
  *static_cast<uint32_t *>(r_value) = types;
}

// The panorama properties of movies that have nodes; the platform player answers for those it
// knows and leaves the rest at zero.
template <typename T, uint32_t kProperty>
void GetPlatformValue(QdExecContext *, void *reference, void *r_value) {
  QdPlayer *player = Self(reference);
  // The address of this variable is handed over untyped, so T has to be the type the platform
  // player writes for the property: 16 bits for the current node and a double for pan, tilt and
  // zoom. The row's property type has to agree with it too.
  T value = 0;
  if (player->platformPlayer != nullptr)
    QdPlatformPlayerGetProperty(player->platformPlayer, kProperty, 0, &value);
  *static_cast<T *>(r_value) = value;
}

// A view that was set is drawn again with it.
template <typename T, uint32_t kProperty>
void SetPlatformValue(QdExecContext *, void *reference, const void *value) {
  QdPlayer *player = Self(reference);
  // Without a platform player the value is dropped, not kept for a movie opened later.
  if (player->platformPlayer == nullptr) return;
  QdPlatformPlayerSetProperty(player->platformPlayer, kProperty, 0, value);
  // A redraw is asked for only while the player is open and visible; a hidden one has nothing on
  // screen to refresh.
  if (player->getOpenCount() != 0 && player->isVisible(true)) player->layerRedrawAll();
}

// The panorama's limits, pan, tilt and zoom each from its least to its most; all 0 for a
// movie without a panorama.
struct Constraints {
  // The array is filled directly by the platform player, so its length and order must stay as they
  // are: v[0] and v[1] for pan, v[2] and v[3] for tilt, v[4] and v[5] for zoom.
  float values[6];
};
constexpr uint32_t kConstraintsProperty = 29;

// Makes three lines of two numbers each, one line for each pair of limits. The new string passes
// to the result, so it is not released here; on failure the status is set and the result left
// untouched.
void FormatConstraints(QdExecContext *ctx, const void *native, QdExecValue *r_value) {
  const float *v = static_cast<const Constraints *>(native)->values;
  QdStringRef text = nullptr;
  if (!QdStringFormat(&text, "%f,%f\n%f,%f\n%f,%f", double(v[0]), double(v[1]), double(v[2]),
                      double(v[3]), double(v[4]), double(v[5]))) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  QdExecValueSetValueRef(*r_value, text);
}

// The structure is plain floats with nothing allocated behind them, so there is nothing to
// release.
void FreeConstraints(QdExecContext *, void *) {}

// The size given here must be that of the structure GetConstraints writes, since the value is
// handled through untyped pointers.
const QdExecCustomTypeInfo kConstraintsType = {"Multimedia.QTVRConstraints", sizeof(Constraints),
                                               nullptr, FormatConstraints, FreeConstraints};

void GetConstraints(QdExecContext *, void *reference, void *r_value) {
  QdPlayer *player = Self(reference);
  // Zeroed first, so without a platform player the text still has six numbers, all 0.
  Constraints constraints = {};
  if (player->platformPlayer != nullptr)
    QdPlatformPlayerGetProperty(player->platformPlayer, kConstraintsProperty, 21,
                                &constraints.values);
  *static_cast<Constraints *>(r_value) = constraints;
}

// Asks for no more than a platform player, while the track lists also wait until it is prepared. A
// count can therefore be asked for earlier than the lists.
void GetTrackCount(QdExecContext *, void *reference, void *r_value) {
  QdPlayer *player = Self(reference);
  uint32_t count = 0;
  if (player->platformPlayer != nullptr)
    QdPlatformPlayerCountTracks(player->platformPlayer, &count);
  *static_cast<uint32_t *>(r_value) = count;
}

// The pointer is tested on its own as well as the state, because the callers pass it straight to
// the platform calls.
bool Prepared(QdPlayer *player) {
  return player->platformPlayer != nullptr && player->getStateFlag(kQdPlayerStatePrepared);
}

// One line per track: "id,name,kind,other".
void GetTracks(QdExecContext *ctx, void *reference, void *r_value) {
  QdPlayer *player = Self(reference);
  // Held by an automatic reference, so the error returns below release the list without further
  // code.
  QdAutoRef<QdListRef> lines;
  if (!QdListCreateWithDelimiterChar('\n', &lines)) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  // Left at 0 for a player that isn't prepared; the loop is then skipped and the property is empty
  // text, not an error.
  uint32_t count = 0;
  if (Prepared(player)) QdPlatformPlayerCountTracks(player->platformPlayer, &count);
  for (uint32_t i = 0; i < count; ++i) {
    // Reset for each track, so a query that writes nothing leaves 0 or an empty name in the line
    // and not the previous track's value.
    uint32_t track_id = 0, a = 0, b = 0;
    // The platform player's texts are UTF-8 it keeps.
    const char *track_name = nullptr;
    QdPlatformPlayerGetTrackProperty(player->platformPlayer, i, 0, 8, &track_id);
    QdPlatformPlayerGetTrackProperty(player->platformPlayer, i, 1, 12, &track_name);
    QdPlatformPlayerGetTrackProperty(player->platformPlayer, i, 2, 8, &a);
    QdPlatformPlayerGetTrackProperty(player->platformPlayer, i, 3, 8, &b);
    QdAutoRef<QdStringRef> name;
    // A track without a name is not an error: its reference stays null and the line has an empty
    // field. A name that can't be converted fails the whole property.
    if (track_name != nullptr &&
        !QdStringCreateWithBytes(reinterpret_cast<const uint8_t *>(track_name),
                                 uint32_t(strlen(track_name)), kQdStringEncodingUTF8, false,
                                 &name)) {
      ctx->setStatus(kQdExecStatusError);
      return;
    }
    QdAutoRef<QdStringRef> line;
    // A track with id 1, name "Sound" and the values 2 and 3 gives "1,Sound,2,3". The id comes
    // from the platform player and need not equal the index i, so SetEnabledTracks has to look an
    // id up.
    const bool made = QdStringFormat(&line, "%u,%@,%u,%u", track_id,
                                     name.get() != nullptr ? name.get() : kQdEmptyString, a, b);
    if (!made || !QdListAppend(lines, line)) {
      ctx->setStatus(kQdExecStatusError);
      return;
    }
  }
  // A bare reference on purpose: it passes to the receiver with the result, where an automatic one
  // would release it on return.
  QdStringRef text = nullptr;
  if (!QdListCopyAsString(lines, &text)) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  *static_cast<QdStringRef *>(r_value) = text;
}

void GetEnabledTracks(QdExecContext *ctx, void *reference, void *r_value) {
  QdPlayer *player = Self(reference);
  auto *list = static_cast<QdPropertyList *>(r_value);
  // The list is made empty before anything can return, so the early exits leave a valid result.
  list->count = 0;
  list->items = nullptr;
  uint32_t count = 0;
  if (Prepared(player)) QdPlatformPlayerCountTracks(player->platformPlayer, &count);
  if (count == 0) return;
  uint32_t *ids = nullptr;
  // Room is made for all tracks because the number enabled isn't known yet. The array passes to
  // the receiver with the list.
  if (!QdMemoryAllocate(size_t(count) * sizeof(uint32_t), reinterpret_cast<void **>(&ids))) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  for (uint32_t i = 0; i < count; ++i) {
    bool enabled = false;
    QdPlatformPlayerGetTrackProperty(player->platformPlayer, i, 4, 1, &enabled);
    // The list's count doubles as the next free slot: with tracks 0 and 2 of three enabled, their
    // ids land in slots 0 and 1 and the count ends at 2.
    if (enabled)
      QdPlatformPlayerGetTrackProperty(player->platformPlayer, i, 0, 8, &ids[list->count++]);
  }
  list->items = ids;
}

// Replaces the whole set: the tracks are all switched off first, then those listed are switched
// on. An empty list therefore leaves them all off.
void SetEnabledTracks(QdExecContext *, void *reference, const void *value) {
  QdPlayer *player = Self(reference);
  if (!Prepared(player)) return;
  const auto *list = static_cast<const QdPropertyList *>(value);
  uint32_t count = 0;
  QdPlatformPlayerCountTracks(player->platformPlayer, &count);
  // Variables because the platform call takes the address of the value, not the value.
  const bool off = false, on = true;
  for (uint32_t i = 0; i < count; ++i)
    QdPlatformPlayerSetTrackProperty(player->platformPlayer, i, 4, 1, &off);
  const uint32_t *ids = static_cast<const uint32_t *>(list->items);
  for (uint32_t i = 0; i < list->count; ++i) {
    // An id of 0 is passed over and the rest of the list still counts.
    if (ids[i] == 0) continue;
    uint32_t index = 0;
    // An id no track has ends the loop: the list 3, 99, 5 without a track 99 enables 3 and leaves
    // 5 off. The size is still worked out afterwards.
    if (!QdPlatformPlayerFindTrackWithId(player->platformPlayer, ids[i], &index)) break;
    QdPlatformPlayerSetTrackProperty(player->platformPlayer, index, 4, 1, &on);
  }
  // The tracks that play now may make another size.
  player->sizeToMovie();
}

void GetPlayLoudness(QdExecContext *, void *reference, void *r_value) {
  *static_cast<uint16_t *>(r_value) = Self(reference)->getPlayLoudness();
}

void SetPlayLoudness(QdExecContext *, void *reference, const void *value) {
  QdPlayer *player = Self(reference);
  // The same two calls, in the same order, as the volume slider makes; the redraw then brings the
  // controller bar up to date.
  player->setPlayLoudness(*static_cast<const uint16_t *>(value));
  player->syncPlayLoudness();
  player->redrawController();
}

template <bool kHeight>
void GetFormattedSize(QdExecContext *, void *reference, void *r_value) {
  // Worked out anew on each read, so it follows a change of the movie or its enabled tracks. One
  // template gives both the height and the width.
  const QdRectangle area = Self(reference)->getFormattedRectangle();
  *static_cast<int32_t *>(r_value) = kHeight ? area.height : area.width;
}

void GetDontUseQT(QdExecContext *, void *reference, void *r_value) {
  *static_cast<bool *>(r_value) = Self(reference)->dontUseQT;
}

void SetDontUseQT(QdExecContext *, void *reference, const void *value) {
  // Stores the choice and does nothing to a movie that is already open.
  Self(reference)->dontUseQT = InBool(value);
}

template <uint32_t kProperty>
void GetBalance(QdExecContext *, void *reference, void *r_value) {
  OutDouble(r_value) = Self(reference)->getBalance(kProperty);
}

template <uint32_t kProperty, int kLowest>
void SetBalance(QdExecContext *, void *reference, const void *value) {
  double wanted = InDouble(value);
  // NaN is the one number unequal to itself. It is dropped here because std::clamp would hand it
  // back unchanged and it would reach the platform player.
  if (wanted != wanted) return;
  // The lower limit comes from the row: 0 for the left and right balance, -100 for the pan. So
  // -150 becomes -100 for the pan and 0 for the left balance. It is an int because older C++
  // allows no double as a template argument.
  Self(reference)->setBalance(kProperty, std::clamp(wanted, double(kLowest), 100.0));
}

// Loading while some but not all of the movie is there; else paused or playing.
const QdExecEnumEntry kStatusEntries[] = {
    {"", 0, 0}, {"loading", 1, 0}, {"playing", 2, 0}, {"paused", 3, 0}};
// The 4 must match the entries above. The empty entry for 0 is there for the table; GetStatus
// answers 1, 2 or 3.
const QdExecEnumTypeInfo kStatusType = {"Interface.PlayerStatus", 4, kStatusEntries};

void GetStatus(QdExecContext *, void *reference, void *r_value) {
  QdPlayer *player = Self(reference);
  const uint64_t loaded = player->getLoadedTime(), duration = player->getDuration();
  uint32_t status = 2;
  // Loading comes before paused: with 300 of 1000 loaded the status is "loading" even when paused.
  // With nothing loaded, or a duration of 0, the test fails and the paused state decides.
  if (loaded > 0 && loaded < duration)
    status = 1;
  else if (player->isPaused())
    status = 3;
  *static_cast<uint32_t *>(r_value) = status;
}

// A row's property type fixes what the untyped pointers of its getter and setter point to, and the
// compiler can't check it: a double for the double type, a pointer to a double pointer for reading
// an optional one, 16 bits for the 16-bit type. Change the type and the accessors together.
const QdPropertyInfo kPlayerRows[] = {
    Row(kQdPropertyIdFilename, kQdPropertyTypeOptionalString, GetFileName, SetFileName, nullptr, 0,
        0),
    Row(kQdPropertyIdDontrefresh, kQdPropertyTypeBool, GetFlag<kQdPlayerFlagDontRefresh>,
        SetFlag<kQdPlayerFlagDontRefresh>),
    Row(kQdPropertyIdCurrenttime, kQdPropertyTypeDouble, GetCurrentTime, SetCurrentTime),
    Row(kQdPropertyIdLoadedtime, kQdPropertyTypeDouble, GetLoadedTime, nullptr),
    Row(kQdPropertyIdDuration, kQdPropertyTypeDouble, GetDuration, nullptr),
    Row(kQdPropertyIdLooping, kQdPropertyTypeBool, GetFlag<kQdPlayerFlagLooping>,
        SetSyncedFlag<kQdPlayerFlagLooping, &QdPlayer::syncLooping>),
    Row(kQdPropertyIdPaused, kQdPropertyTypeBool, GetPaused, SetPaused),
    Row(kQdPropertyIdAlwaysbuffer, kQdPropertyTypeBool, GetFlag<kQdPlayerFlagAlwaysBuffer>,
        SetFlag<kQdPlayerFlagAlwaysBuffer>),
    Row(kQdPropertyIdPlayrate, kQdPropertyTypeDouble, GetPlayRate, SetPlayRate),
    Row(kQdPropertyIdStarttime, kQdPropertyTypeOptionalDouble,
        GetSelectionTime<&QdPlayer::startTime>, SetSelectionTime<true>),
    Row(kQdPropertyIdEndtime, kQdPropertyTypeOptionalDouble, GetSelectionTime<&QdPlayer::endTime>,
        SetSelectionTime<false>),
    Row(kQdPropertyIdShowbadge, kQdPropertyTypeBool, GetFlag<kQdPlayerFlagShowBadge>, SetShowBadge),
    Row(kQdPropertyIdShowcontroller, kQdPropertyTypeBool, GetFlag<kQdPlayerFlagShowController>,
        SetShowController),
    Row(kQdPropertyIdPlayselection, kQdPropertyTypeBool, GetFlag<kQdPlayerFlagPlaySelection>,
        SetSyncedFlag<kQdPlayerFlagPlaySelection, &QdPlayer::syncPlaySelection>),
    Row(kQdPropertyIdShowselection, kQdPropertyTypeBool, GetFlag<kQdPlayerFlagShowSelection>,
        SetSyncedFlag<kQdPlayerFlagShowSelection, &QdPlayer::syncShowSelection>),
    Row(kQdPropertyIdCallbacks, kQdPropertyTypeString, GetCallbacks, SetCallbacks),
    Row(kQdPropertyIdMoviecontrollerid, kQdPropertyTypeInt32, GetZero, Ignore),
    Row(kQdPropertyIdMediatypes, kQdPropertyTypeSet, GetMediaTypes, nullptr, &kMediaTypes),
    Row(kQdPropertyIdCurrentnode, kQdPropertyTypeUInt16, GetPlatformValue<uint16_t, 25>,
        SetPlatformValue<uint16_t, 25>),
    Row(kQdPropertyIdPan, kQdPropertyTypeDouble, GetPlatformValue<double, 26>,
        SetPlatformValue<double, 26>),
    Row(kQdPropertyIdTilt, kQdPropertyTypeDouble, GetPlatformValue<double, 27>,
        SetPlatformValue<double, 27>),
    Row(kQdPropertyIdZoom, kQdPropertyTypeDouble, GetPlatformValue<double, 28>,
        SetPlatformValue<double, 28>),
    Row(kQdPropertyIdTracks, kQdPropertyTypeString, GetTracks, nullptr),
    Row(kQdPropertyIdTrackcount, kQdPropertyTypeUInt32, GetTrackCount, nullptr),
    Row(kQdPropertyIdNodes, kQdPropertyTypeString, GetEmptyText, nullptr),
    Row(kQdPropertyIdHotspots, kQdPropertyTypeString, GetEmptyText, nullptr),
    Row(kQdPropertyIdConstraints, kQdPropertyTypeCustom, GetConstraints, nullptr,
        &kConstraintsType),
    Row(kQdPropertyIdEnabledtracks, kQdPropertyTypeUIntArrayOfLines, GetEnabledTracks,
        SetEnabledTracks),
    Row(kQdPropertyIdPlayloudness, kQdPropertyTypeUInt16, GetPlayLoudness, SetPlayLoudness),
    Row(kQdPropertyIdTimescale, kQdPropertyTypeDouble, GetTimeScale, nullptr),
    Row(kQdPropertyIdFormattedheight, kQdPropertyTypeInt32, GetFormattedSize<true>, nullptr),
    Row(kQdPropertyIdFormattedwidth, kQdPropertyTypeInt32, GetFormattedSize<false>, nullptr),
    Row(kQdPropertyIdDontuseqt, kQdPropertyTypeBool, GetDontUseQT, SetDontUseQT),
    Row(kQdPropertyIdLeftbalance, kQdPropertyTypeDouble, GetBalance<17>, SetBalance<17, 0>),
    Row(kQdPropertyIdRightbalance, kQdPropertyTypeDouble, GetBalance<18>, SetBalance<18, 0>),
    Row(kQdPropertyIdAudiopan, kQdPropertyTypeDouble, GetBalance<19>, SetBalance<19, -100>),
    Row(kQdPropertyIdStatus, kQdPropertyTypeEnum, GetStatus, nullptr, &kStatusType),
    Row(kQdPropertyIdMirrored, kQdPropertyTypeBool, GetFlag<kQdPlayerFlagMirrored>,
        SetSyncedFlag<kQdPlayerFlagMirrored, &QdPlayer::syncMirrored>),
};

}  // namespace

const QdPropertyTable *QdPlayer::getPropertyTable() const {
  // Before the property library starts, objects answer as having no properties.
  const QdPropertyTable *parent = gObjectPropertyAccess->getControlTable();
  // This return must come before the static table, which is built once: a null parent stored there
  // would stay for the rest of the run.
  if (parent == nullptr) return nullptr;
  // The row count is taken from the array, so a new row needs no other change.
  static const QdPropertyTable table = {parent, sizeof kPlayerRows / sizeof kPlayerRows[0],
                                        kPlayerRows};
  return &table;
}
