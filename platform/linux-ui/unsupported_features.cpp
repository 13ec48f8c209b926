// The answers for missing multimedia features.
#include "platform/linux-ui/unsupported_features.h"

// Maps each multimedia feature to a fixed triple: what becomes of "the result", the value
// answered, and whether "it" is emptied. The values are string literals, so a caller must not free
// them.
QdUiUnsupportedAnswer QdUiGetUnsupportedAnswer(QdUiUnsupportedFeature feature) {
  using A = QdUiUnsupportedAnswer;
  switch (feature) {
    case kQdUiFeatureQtEffects:
      return {A::kKeep, "", false};
    case kQdUiFeatureAnswerEffect:
      return {A::kClear, nullptr, true};
    case kQdUiFeatureAnswerRecord:
      return {A::kClear, nullptr, false};
    case kQdUiFeatureRecordToFile:
      return {A::kNotSupported, nullptr, false};
    case kQdUiFeatureRecordLoudness:
      return {A::kNotSupported, "0", false};
    case kQdUiFeatureRecordCompressionTypes:
    case kQdUiFeatureRecordFormats:
      return {A::kNotSupported, "", false};
    case kQdUiFeatureRecordFormatFromText:
      return {A::kKeep, "0", false};
    case kQdUiFeatureRecordFormatToText:
      return {A::kKeep, "", false};
    case kQdUiFeaturePlayerVersion:
      return {A::kKeep, "0.0", false};
    case kQdUiFeaturePlayMetafile:
      return {A::kNotSupported, nullptr, false};
    case kQdUiFeatureRecordWithoutFile:
    case kQdUiFeatureStopRecordingAtShutdown:
      // These two leave everything as it was through the closing return, which also answers a
      // number outside the enumeration.
      break;
  }
  return {A::kKeep, nullptr, false};
}
