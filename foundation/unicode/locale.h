// The locale record shared by the locale, break iterator, case mapping and collation sources.
#pragma once

#include <unicode/brkiter.h>
#include <unicode/locid.h>

#include "foundation/api/locale.h"

constexpr int kQdBreakIteratorKindCount = 5;

struct __QdLocale {
  uint32_t references;
  // The name the locale was made with; its ICU locale is made from it on first use, so a run
  // that never asks for one never starts ICU's locale data.
  char *name;
  icu::Locale *icu_locale;
  // One prototype per break kind, made on first use; each break iterator walks a clone.
  icu::BreakIterator *prototypes[kQdBreakIteratorKindCount];
};

extern "C" {
// The ICU locale of a locale (borrowed); null gives the default locale's.
QD_EXPORT const icu::Locale *QdLocaleGetIcuLocale(QdLocaleRef locale);
}

// The locale's prototype iterator of a kind, made on first use; null when ICU cannot make it.
icu::BreakIterator *QdLocaleGetBreakIteratorPrototype(QdLocaleRef locale, QdBreakIteratorKind kind);
