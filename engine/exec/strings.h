// The plain text operations of the script language: case mapping, character and byte
// conversions, text encodings and normal forms, code point properties, length, joining,
// containment and prefix tests, the is-among tests, the offset functions, replace and
// splitting. Each takes the running context and its evaluated operands; out values are new
// references.
#pragma once

#include <vector>

#include "engine/exec/exec_settings.h"
#include "engine/script/script.h"
#include "foundation/foundation.h"

void QdExecStringsEvalTolower(QdExecContext &context, QdStringRef text, QdStringRef *r_text);
void QdExecStringsEvalToupper(QdExecContext &context, QdStringRef text, QdStringRef *r_text);

void QdExecStringsEvalNumtochar(QdExecContext &context, int32_t code, QdValueRef *r_value);
void QdExecStringsEvalNumtonativechar(QdExecContext &context, uint32_t code, QdStringRef *r_text);
void QdExecStringsEvalNumtocodepoint(QdExecContext &context, uint32_t code, QdStringRef *r_text);
void QdExecStringsEvalNumtobyte(QdExecContext &context, int32_t code, QdDataRef *r_data);
// A number, or the empty string for empty data.
void QdExecStringsEvalChartonum(QdExecContext &context, QdValueRef value, QdValueRef *r_value);
void QdExecStringsEvalNativechartonum(QdExecContext &context, QdStringRef text, uint32_t *r_code);
void QdExecStringsEvalCodepointtonum(QdExecContext &context, QdStringRef text, uint32_t *r_code);
void QdExecStringsEvalBytetonum(QdExecContext &context, QdStringRef text, uint32_t *r_code);

void QdExecStringsEvalTextdecode(QdExecContext &context, QdStringRef encoding, QdDataRef data,
                                 QdStringRef *r_text);
void QdExecStringsEvalTextencode(QdExecContext &context, QdStringRef encoding, QdStringRef text,
                                 QdDataRef *r_data);
void QdExecStringsEvalNormalizetext(QdExecContext &context, QdStringRef text, QdStringRef form,
                                    QdStringRef *r_text);
// A boolean, a string or a number, by the property's kind.
void QdExecStringsEvalCodepointproperty(QdExecContext &context, QdStringRef character,
                                        QdStringRef name, QdValueRef *r_value);

void QdExecStringsEvalLength(QdExecContext &context, QdStringRef text, uint32_t *r_length);
void QdExecStringsEvalBididirection(QdExecContext &context, QdStringRef text, QdStringRef *r_text);
void QdExecStringsEvalConcatenate(QdExecContext &context, QdStringRef left, QdStringRef right,
                                  QdStringRef *r_text);
void QdExecStringsEvalConcatenateBytes(QdExecContext &context, QdDataRef left, QdDataRef right,
                                       QdDataRef *r_data);
void QdExecStringsEvalConcatenateWithSpace(QdExecContext &context, QdStringRef left,
                                           QdStringRef right, QdStringRef *r_text);
void QdExecStringsEvalConcatenateWithComma(QdExecContext &context, QdStringRef left,
                                           QdStringRef right, QdStringRef *r_text);

void QdExecStringsEvalContains(QdExecContext &context, QdStringRef haystack, QdStringRef needle,
                               bool *r_result);
void QdExecStringsEvalDoesNotContain(QdExecContext &context, QdStringRef haystack,
                                     QdStringRef needle, bool *r_result);
void QdExecStringsEvalBeginsWith(QdExecContext &context, QdStringRef text, QdStringRef prefix,
                                 bool *r_result);
void QdExecStringsEvalEndsWith(QdExecContext &context, QdStringRef text, QdStringRef suffix,
                               bool *r_result);

// Whether the needle equals one of the chunks of the unit (kQdTextUnitLine ...); tokens are
// read as the script tokenizer reads them.
void QdExecStringsEvalIsAmongTheChunksOf(QdExecContext &context, QdTextUnit unit,
                                         QdStringRef needle, QdStringRef haystack, bool *r_result);
void QdExecStringsEvalIsAmongTheBytesOf(QdExecContext &context, QdDataRef needle,
                                        QdDataRef haystack, bool *r_result);
void QdExecStringsEvalIsNotAmongTheBytesOf(QdExecContext &context, QdDataRef needle,
                                           QdDataRef haystack, bool *r_result);
void QdExecStringsEvalIsAscii(QdExecContext &context, QdValueRef value, bool *r_result);
void QdExecStringsEvalIsNotAscii(QdExecContext &context, QdValueRef value, bool *r_result);

// The is-among forms of each unit and their negations: QdExecStringsEvalIsAmongTheLinesOf,
// QdExecStringsEvalIsNotAmongTheLinesOf and the same for Paragraphs, Sentences, Items, Words,
// TrueWords, Codepoints and Codeunits.
#define QD_EXEC_STRINGS_AMONG(Unit)                                                         \
  void QdExecStringsEvalIsAmongThe##Unit##Of(QdExecContext &context, QdStringRef needle,    \
                                             QdStringRef haystack, bool *r_result);         \
  void QdExecStringsEvalIsNotAmongThe##Unit##Of(QdExecContext &context, QdStringRef needle, \
                                                QdStringRef haystack, bool *r_result);
QD_EXEC_STRINGS_AMONG(Lines)
QD_EXEC_STRINGS_AMONG(Paragraphs)
QD_EXEC_STRINGS_AMONG(Sentences)
QD_EXEC_STRINGS_AMONG(Items)
QD_EXEC_STRINGS_AMONG(Words)
QD_EXEC_STRINGS_AMONG(TrueWords)
QD_EXEC_STRINGS_AMONG(Codepoints)
QD_EXEC_STRINGS_AMONG(Codeunits)
#undef QD_EXEC_STRINGS_AMONG

// The offset functions: 1-based positions counted from the first unit after the skipped ones,
// 0 when the needle is not there.
void QdExecStringsEvalOffset(QdExecContext &context, QdStringRef needle, QdStringRef haystack,
                             uint32_t skip, uint32_t *r_offset);
void QdExecStringsEvalByteoffset(QdExecContext &context, QdDataRef needle, QdDataRef haystack,
                                 uint32_t skip, uint32_t *r_offset);
uint32_t QdExecStringsDelimitedOffset(QdExecContext &context, QdStringRef delimiter,
                                      QdStringRef needle, QdStringRef haystack, uint32_t skip);
uint32_t QdExecStringsChunkOffset(QdExecContext &context, QdTextUnit unit, QdStringRef needle,
                                  QdStringRef haystack, uint32_t skip);
// QdExecStringsEvalLineoffset, ...Itemoffset, ...Paragraphoffset, ...Sentenceoffset,
// ...Wordoffset, ...Tokenoffset, ...Truewordoffset, ...Codepointoffset and ...Codeunitoffset.
#define QD_EXEC_STRINGS_OFFSET(Name)                                                             \
  void QdExecStringsEval##Name(QdExecContext &context, QdStringRef needle, QdStringRef haystack, \
                               uint32_t skip, uint32_t *r_offset);
QD_EXEC_STRINGS_OFFSET(Lineoffset)
QD_EXEC_STRINGS_OFFSET(Itemoffset)
QD_EXEC_STRINGS_OFFSET(Paragraphoffset)
QD_EXEC_STRINGS_OFFSET(Sentenceoffset)
QD_EXEC_STRINGS_OFFSET(Wordoffset)
QD_EXEC_STRINGS_OFFSET(Tokenoffset)
QD_EXEC_STRINGS_OFFSET(Truewordoffset)
QD_EXEC_STRINGS_OFFSET(Codepointoffset)
QD_EXEC_STRINGS_OFFSET(Codeunitoffset)
#undef QD_EXEC_STRINGS_OFFSET

// replace: every occurrence in the mutable text, under the context's options.
void QdExecStringsExecReplace(QdExecContext &context, QdStringRef old_text, QdStringRef new_text,
                              QdStringRef target);

// The pieces between occurrences of a character or a delimiter string (compared exactly); the
// piece after the last occurrence is always there. The pieces are new references.
bool QdExecStringsSplitAtChar(QdStringRef text, char16_t delimiter,
                              std::vector<QdStringRef> *r_pieces);
bool QdExecStringsSplitAtString(QdStringRef text, QdStringRef delimiter,
                                std::vector<QdStringRef> *r_pieces);
