// What the engine answers for the multimedia features this platform lacks (sound recording,
// movie effects, metafile playback): the text "the result" takes, if any, and the value.
#pragma once

enum QdUiUnsupportedFeature {
  kQdUiFeatureQtEffects,
  kQdUiFeatureAnswerEffect,
  kQdUiFeatureAnswerRecord,
  kQdUiFeatureRecordToFile,
  kQdUiFeatureRecordWithoutFile,
  kQdUiFeatureRecordLoudness,
  kQdUiFeatureRecordCompressionTypes,
  kQdUiFeatureRecordFormats,
  kQdUiFeatureRecordFormatFromText,
  kQdUiFeatureRecordFormatToText,
  kQdUiFeaturePlayerVersion,
  kQdUiFeatureStopRecordingAtShutdown,
  kQdUiFeaturePlayMetafile,
};

struct QdUiUnsupportedAnswer {
  enum Result { kKeep, kClear, kNotSupported } result;
  // The value answered ("" for the empty string), or null when there is none.
  const char *value;
  // "it" is emptied too.
  bool clears_it;
};

QdUiUnsupportedAnswer QdUiGetUnsupportedAnswer(QdUiUnsupportedFeature feature);
