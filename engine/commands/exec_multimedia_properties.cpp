// The recording settings, the settings of the old movie framework, the play destination and the
// loudness of what plays.
#include "engine/commands/exec_multimedia.h"

#include <string.h>

#include "engine/app/app.h"
#include "engine/commands/command_settings.h"
#include "engine/properties/properties.h"
#include "platform/linux-system/linux_system.h"

namespace {

// The record rates in kHz and the upper end of the band each one takes.
struct RateBand {
  // Inclusive: a request equal to upTo still takes this band's rate.
  double upTo;
  double rate;
};
// Keep the rows ascending by upTo. The search takes the first band that holds the request, so a
// row out of order would hide the ones after it. A request of 11.05 passes the first row and gives
// 11.025, while 11.08 falls through to 12.
constexpr RateBand kRateBands[] = {{9.5125, 8},     {11.076, 11.025}, {16.5885, 12},
                                   {22.1525, 22.05}, {27.1275, 24},   {38.05, 32},
                                   {46.05, 44.1}};
// The rate for requests above the last band, that is beyond 46.05.
constexpr double kHighestRate = 48;

// Private to this file, where only the property's getter and setter touch it.
uint32_t gPlayDestination = 1;

void GetRecordRate(QdExecContext *, void *, void *r_value) {
  *static_cast<double *>(r_value) = gRecordRate;
}
// The snapped rate is what gets stored, so the property may read back another number than was set:
// after 20 it reads 22.05.
void SetRecordRate(QdExecContext *, void *, const void *value) {
  gRecordRate = QdMultimediaSnapRecordRate(*static_cast<const double *>(value));
}

// Four characters, the unused ones zero bytes.
template <char *kCode>
void GetCode(QdExecContext *ctx, void *, void *r_value) {
  // The length is fixed at 4 rather than found by a terminator, so a shorter code comes back with
  // its zero bytes as part of the string.
  if (!QdStringCreateWithNativeChars(kCode, 4, static_cast<QdStringRef *>(r_value)))
    ctx->setStatus(kQdExecStatusError);
}
template <char *kCode>
void SetCode(QdExecContext *, void *, const void *value) {
  // Reads at most four characters and pads with zeros, so nothing of a longer earlier code stays
  // behind: "ab" stores a, b, 0, 0 and "abcdef" stores abcd. Each character keeps only its low
  // eight bits.
  QdStringRef text = *static_cast<const QdStringRef *>(value);
  const uint32_t length = QdStringGetLength(text);
  for (uint32_t i = 0; i < 4; ++i)
    kCode[i] = i < length ? char(QdStringGetCharAtIndex(text, i) & 0xFF) : 0;
  // The fifth byte ends the code as a C string, so a buffer given as kCode needs room for five
  // chars.
  kCode[4] = 0;
}

// The setting is a template argument, so each one gets a plain function of its own that fits the
// property table and needs no context pointer.
template <uint32_t *kSetting>
void GetNumber(QdExecContext *, void *, void *r_value) {
  *static_cast<uint32_t *>(r_value) = *kSetting;
}
// Below the limit the low value, else the high one.
template <uint32_t *kSetting, uint32_t kLimit, uint32_t kLow, uint32_t kHigh>
void SetChoice(QdExecContext *, void *, const void *value) {
  *kSetting = *static_cast<const uint32_t *>(value) < kLimit ? kLow : kHigh;
}
void SetQtIdleRate(QdExecContext *, void *, const void *value) {
  const uint32_t rate = *static_cast<const uint32_t *>(value);
  // Zero is raised to 1, so the stored rate is at least 1; larger values pass unchanged.
  gQtIdleRate = rate < 2 ? 1 : rate;
}
void SetPlayDestination(QdExecContext *, void *, const void *value) {
  gPlayDestination = *static_cast<const uint32_t *>(value);
}

template <bool *kFlag>
void GetFlag(QdExecContext *, void *, void *r_value) {
  *static_cast<bool *>(r_value) = *kFlag;
}
template <bool *kFlag>
void SetFlag(QdExecContext *, void *, const void *value) {
  *kFlag = *static_cast<const bool *>(value);
}

// Whether a recording runs; setting false stops it, and setting true starts none.
void GetRecording(QdExecContext *, void *, void *r_value) {
  *static_cast<bool *>(r_value) = QdGstRecorderIsRecording();
}
void SetRecording(QdExecContext *, void *, const void *value) {
  if (!*static_cast<const bool *>(value)) QdGstRecorderStop();
}

void GetLoudness(QdExecContext *, void *, void *r_value) {
  *static_cast<int32_t *>(r_value) = int32_t(QdMediaGetLoudness());
}
// Taken signed, so a negative loudness is silence rather than full volume.
void SetLoudness(QdExecContext *, void *, const void *value) {
  QdMediaSetLoudness(*static_cast<const int32_t *>(value));
}

// No record format has a name here: every name is refused, and the format reads as empty.
void RecordFormatParse(QdExecContext *ctx, QdStringRef, void *) {
  ctx->setStatus(kQdExecStatusError);
}
void RecordFormatFormat(QdExecContext *, const void *, QdExecValue *r_value) {
  QdExecValueSetValueRef(*r_value, QdValueRetain(kQdEmptyString));
}
// The value is a plain number that owns nothing, so there is nothing to release.
void RecordFormatFree(QdExecContext *, void *) {}
const QdExecCustomTypeInfo kRecordFormatType = {"Multimedia.RecordFormat", 4, RecordFormatParse,
                                                RecordFormatFormat, RecordFormatFree};
// RecordFormatParse produces no number to store here, whatever text it is given.
uint32_t gRecordFormat = 0;
void GetRecordFormat(QdExecContext *, void *, void *r_value) {
  *static_cast<uint32_t *>(r_value) = gRecordFormat;
}
void SetRecordFormat(QdExecContext *, void *, const void *value) {
  gRecordFormat = *static_cast<const uint32_t *>(value);
}

}  // namespace

// Returns the rate of the first band whose upper end is not below the request: 9.5125 gives 8, 10
// gives 11.025 and 47 gives 48. Zero and negative requests land in the first band and give 8. A
// NaN fails each comparison and so ends at the highest rate.
double QdMultimediaSnapRecordRate(double kilohertz) {
  for (const RateBand &band : kRateBands)
    if (kilohertz <= band.upTo) return band.rate;
  return kHighestRate;
}

void QdExecMultimediaPropertiesInstall() {
  // SetChoice takes limit, low and high in that order. A sample size of 8 or less becomes 8 and 9
  // or more becomes 16; a channel count of 0 or 1 becomes 1 and 2 or more becomes 2.
  const QdGlobalPropertyWorkers rows[] = {
      {kQdPropertyIdRecordrate, GetRecordRate, SetRecordRate},
      {kQdPropertyIdRecordcompression, GetCode<gRecordCompression>, SetCode<gRecordCompression>},
      {kQdPropertyIdRecordinput, GetCode<gRecordInput>, SetCode<gRecordInput>},
      {kQdPropertyIdRecordsamplesize, GetNumber<&gRecordSampleSize>,
       SetChoice<&gRecordSampleSize, 9, 8, 16>},
      {kQdPropertyIdRecordchannels, GetNumber<&gRecordChannels>,
       SetChoice<&gRecordChannels, 2, 1, 2>},
      {kQdPropertyIdRecording, GetRecording, SetRecording},
      {kQdPropertyIdDontuseqt, GetFlag<&gDontUseQt>, SetFlag<&gDontUseQt>},
      {kQdPropertyIdDontuseqteffects, GetFlag<&gDontUseQtEffects>, SetFlag<&gDontUseQtEffects>},
      {kQdPropertyIdQtidlerate, GetNumber<&gQtIdleRate>, SetQtIdleRate},
      {kQdPropertyIdPlaydestination, GetNumber<&gPlayDestination>, SetPlayDestination},
      {kQdPropertyIdPlayloudness, GetLoudness, SetLoudness},
  };
  QdGlobalPropertyInstallWorkers(rows);
  // Installed apart from the table because it needs a custom type for its text form, and the rows
  // carry only an id, a getter and a setter.
  QdGlobalPropertyInstall(kQdPropertyIdRecordformat, false, false, GetRecordFormat,
                          SetRecordFormat, &kRecordFormatType);
}
