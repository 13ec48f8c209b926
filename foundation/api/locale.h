// Locales and break iterators: a locale wraps an ICU locale for case mapping, collation and
// text segmentation; a break iterator walks the character, word, line, sentence or title
// boundaries of a string.
#pragma once

#include "foundation/api/base.h"

QD_EXTERN_C_BEGIN

typedef struct __QdLocale *QdLocaleRef;
typedef struct __QdBreakIterator *QdBreakIteratorRef;

typedef enum QdBreakIteratorKind {
  kQdBreakIteratorKindCharacter = 0,
  kQdBreakIteratorKindWord = 1,
  kQdBreakIteratorKindLine = 2,
  kQdBreakIteratorKindSentence = 3,
  kQdBreakIteratorKindTitle = 4,
} QdBreakIteratorKind;

QD_EXPORT bool QdLocaleInitialize(void);
QD_EXPORT void QdLocaleFinalize(void);

QD_EXPORT bool QdLocaleCreateWithName(QdStringRef name, QdLocaleRef *r_locale);
QD_EXPORT bool QdLocaleCreateWithLcid(uint32_t lcid, QdLocaleRef *r_locale);
QD_EXPORT QdLocaleRef QdLocaleRetain(QdLocaleRef locale);
QD_EXPORT void QdLocaleRelease(QdLocaleRef locale);

// The locale made at start-up ("en_US"), borrowed; it lives until the foundation stops.
QD_EXPORT extern QdLocaleRef kQdDefaultLocale;

// Each iterator owns its ICU iterator, so iterators of one kind and locale walk independently.
QD_EXPORT bool QdBreakIteratorCreate(QdLocaleRef locale, QdBreakIteratorKind kind,
                                     QdBreakIteratorRef *r_iterator);
QD_EXPORT void QdBreakIteratorRelease(QdBreakIteratorRef iterator);
QD_EXPORT bool QdBreakIteratorSetText(QdBreakIteratorRef iterator, QdStringRef string);
// The range of the string, walked in place: no copy is made, so the string must stay unchanged
// while the iterator walks it. Boundaries count from the range's start; the next word's range
// too.
QD_EXPORT bool QdBreakIteratorSetTextRange(QdBreakIteratorRef iterator, QdStringRef string,
                                           QdRange range);
// Walking answers -1 when there is no further boundary.
QD_EXPORT int32_t QdBreakIteratorNext(QdBreakIteratorRef iterator);
QD_EXPORT int32_t QdBreakIteratorAdvance(QdBreakIteratorRef iterator, int32_t count);
QD_EXPORT bool QdBreakIteratorIsBoundary(QdBreakIteratorRef iterator, int32_t offset);
QD_EXPORT int32_t QdBreakIteratorPreceding(QdBreakIteratorRef iterator, int32_t offset);
QD_EXPORT int32_t QdBreakIteratorFollowing(QdBreakIteratorRef iterator, int32_t offset);
// From the end of x_range, the next segment holding a letter or digit.
QD_EXPORT bool QdBreakIteratorNextWord(QdStringRef string, QdBreakIteratorRef iterator,
                                       QdRange *x_range);

QD_EXTERN_C_END
