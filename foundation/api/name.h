// Names: interned strings, unique by exact text and grouped caselessly. Exact equality of names
// is identity of the records; caseless equality is identity of their groups' search keys (the
// first name made of each caseless group).
#pragma once

#include "foundation/api/base.h"
#include "foundation/api/string_compare.h"

QD_EXTERN_C_BEGIN

// Shared names, alive from QdNameInitialize to QdNameFinalize.
QD_EXPORT extern QdNameRef kQdEmptyName;
QD_EXPORT extern QdNameRef kQdTrueName;
QD_EXPORT extern QdNameRef kQdFalseName;

// The name of the string's exact text (a new reference); an empty text gives kQdEmptyName.
QD_EXPORT bool QdNameCreate(QdStringRef string, QdNameRef *r_name);
// The same, consuming the caller's reference to the string when it succeeds.
QD_EXPORT bool QdNameCreateAndRelease(QdStringRef string, QdNameRef *r_name);
QD_EXPORT bool QdNameCreateWithChars(const char16_t *chars, uint32_t count, QdNameRef *r_name);
QD_EXPORT bool QdNameCreateWithNativeChars(const char *chars, uint32_t count, QdNameRef *r_name);
// The name of the index's decimal text ("-7", "0", "42").
QD_EXPORT bool QdNameCreateWithIndex(int32_t index, QdNameRef *r_name);

// The search key of the string's caseless group, borrowed; null when no such name exists.
QD_EXPORT QdNameRef QdNameLookupCaseless(QdStringRef string);
// The existing name of the index's decimal text, borrowed; null when none exists.
QD_EXPORT QdNameRef QdNameLookupIndex(int32_t index);

// Borrowed parts of a name. A name made from an integer or from a few native characters makes
// its string the first time it is asked for; should that fail, the result is null with the
// out-of-memory error pending.
QD_EXPORT QdNameRef QdNameGetCaselessSearchKey(QdNameRef name);
QD_EXPORT QdStringRef QdNameGetString(QdNameRef name);

QD_EXPORT bool QdNameIsEmpty(QdNameRef name);
// Same record: true. Exact: false. Caseless and normalised: same search key. Any other
// option: the texts compared under it.
QD_EXPORT bool QdNameIsEqualTo(QdNameRef left, QdNameRef right, QdStringOptions options);
QD_EXPORT bool QdNameIsEqualToCaseless(QdNameRef left, QdNameRef right);

// The name of a literal text, held by the name module until shutdown: the caller never
// releases it. Null when it cannot be made (the error is pending).
QD_EXPORT QdNameRef QdNAME(const char *text);

// Module start-up and shutdown, called by QdInitialize and QdFinalize.
QD_EXPORT bool QdNameInitialize(void);
QD_EXPORT void QdNameFinalize(void);

QD_EXTERN_C_END
