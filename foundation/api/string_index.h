// String index mapping: conversion between ranges of code units and ranges of code points,
// characters (grapheme clusters), true words and sentences, and the code-point and grapheme
// primitives that text walks use (surrogate pairs, cluster boundaries, word parts and the
// base direction of a text).
#pragma once

#include "foundation/api/base.h"
#include "foundation/api/locale.h"

QD_EXTERN_C_BEGIN

// The unit of a range given to QdStringMapIndices and QdStringUnmapIndices; any value from 2
// up means characters.
typedef uint32_t QdStringIndexKind;
enum {
  kQdStringIndexKindCodeunit = 0,
  kQdStringIndexKindCodepoint = 1,
  kQdStringIndexKindCharacter = 2,
};

// Map functions take a range in their unit and give the range of code units it covers,
// clamped to the text. Unmap functions take a range of code units and give it in their unit;
// for code points, true words and sentences they fail (false, no pending error) when the range
// reaches past the end of the text. Code-unit ranges pass through the dispatchers unchanged.
QD_EXPORT bool QdStringMapIndices(QdStringRef string, QdStringIndexKind kind, QdRange range,
                                  QdRange *r_range);
QD_EXPORT bool QdStringUnmapIndices(QdStringRef string, QdStringIndexKind kind, QdRange range,
                                    QdRange *r_range);
QD_EXPORT bool QdStringMapCodepointIndices(QdStringRef string, QdRange range, QdRange *r_range);
QD_EXPORT bool QdStringUnmapCodepointIndices(QdStringRef string, QdRange range, QdRange *r_range);
QD_EXPORT bool QdStringMapGraphemeIndices(QdStringRef string, QdRange range, QdRange *r_range);
QD_EXPORT bool QdStringUnmapGraphemeIndices(QdStringRef string, QdRange range, QdRange *r_range);
// Words and sentences are found by the locale's break iterators; these fail when the locale
// cannot make its iterator or give it the text.
QD_EXPORT bool QdStringMapTrueWordIndices(QdStringRef string, QdLocaleRef locale, QdRange range,
                                          QdRange *r_range);
QD_EXPORT bool QdStringUnmapTrueWordIndices(QdStringRef string, QdLocaleRef locale, QdRange range,
                                            QdRange *r_range);
QD_EXPORT bool QdStringMapSentenceIndices(QdStringRef string, QdLocaleRef locale, QdRange range,
                                          QdRange *r_range);
QD_EXPORT bool QdStringUnmapSentenceIndices(QdStringRef string, QdLocaleRef locale, QdRange range,
                                            QdRange *r_range);
// The same mappings over the part `within` of the string, walked in place (nothing before it is
// read, nor is the rest of the text copied); the units count from its start and the range
// found is in units of the whole string.
QD_EXPORT bool QdStringMapTrueWordIndicesWithin(QdStringRef string, QdLocaleRef locale,
                                                QdRange within, QdRange range, QdRange *r_range);
QD_EXPORT bool QdStringMapSentenceIndicesWithin(QdStringRef string, QdLocaleRef locale,
                                                QdRange within, QdRange range, QdRange *r_range);

// A letter (the Alphabetic property) or a decimal digit: what makes a segment a true word.
QD_EXPORT bool QdStringCodepointIsWordPart(uint32_t codepoint);

// The start of the cluster after the one that starts at index, or -1 when that cluster ends
// the text.
QD_EXPORT int32_t QdStringNextGraphemeBoundary(QdStringRef string, uint32_t index);
// The start of the cluster that ends at index, or -1 for index 0.
QD_EXPORT int32_t QdStringPreviousGraphemeBoundary(QdStringRef string, uint32_t index);
// True when a cluster begins at index (also at 0 and at or after the end).
QD_EXPORT bool QdStringIsGraphemeClusterBoundary(QdStringRef string, uint32_t index);

// The code point of a surrogate pair; the units are not validated.
QD_EXPORT uint32_t QdStringSurrogatesToCodepoint(char16_t high, char16_t low);
// Writes the one or two UTF-16 units of the code point into r_units and gives their number.
QD_EXPORT uint32_t QdStringCodepointToSurrogates(uint32_t codepoint, char16_t *r_units);
// True when the UTF-16 text holds a high surrogate at index and a low one at index + 1.
QD_EXPORT bool QdStringIsValidSurrogatePair(QdStringRef string, uint32_t index);

// False only when the first strong character of the text (isolated spans skipped) is
// right-to-left.
QD_EXPORT bool QdStringResolvesLeftToRight(QdStringRef string);

QD_EXTERN_C_END
