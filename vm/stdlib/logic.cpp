// Booleans of "com.zortavel.logic": the operations on C booleans, and their text, which is the
// foundation's "true" and "false" and is parsed without regard to case.
#include "vm/stdlib/logic.h"

#include "vm/stdlib/stdlib_shim.h"

namespace {

// Returns a retained boolean that the caller must release, or null when the text matches neither
// word. No error is raised here, so the caller has to test for null.
QdBooleanRef ParseBool(QdStringRef text) {
  const QdStringOptions caseless = kQdStringOptionCompareCaselessNormalized;
  // The whole text is compared, so a word with other characters around it, such as "true!", does
  // not match.
  if (QdStringIsEqualTo(text, kQdTrueString, caseless))
    return static_cast<QdBooleanRef>(QdValueRetain(kQdTrue));
  if (QdStringIsEqualTo(text, kQdFalseString, caseless))
    return static_cast<QdBooleanRef>(QdValueRetain(kQdFalse));
  return nullptr;
}

}  // namespace

extern "C" {

bool QdLogicEvalNot(bool operand, bool *r_value) {
  *r_value = !operand;
  return true;
}

bool QdLogicEvalIsEqualTo(bool left, bool right, bool *r_value) {
  *r_value = left == right;
  return true;
}

bool QdLogicEvalIsNotEqualTo(bool left, bool right, bool *r_value) {
  *r_value = left != right;
  return true;
}

// Returns a new reference to a shared constant string; no text is built.
QdStringRef QdLogicExecFormatBoolAsString(bool target) {
  return static_cast<QdStringRef>(QdValueRetain(target ? kQdTrueString : kQdFalseString));
}

// Passes on the reference obtained from the formatter, so it must not be retained again here.
bool QdLogicEvalBoolFormattedAsString(bool target, QdStringRef *r_value) {
  *r_value = QdLogicExecFormatBoolAsString(target);
  return true;
}

QdBooleanRef QdLogicExecParseStringAsBool(QdStringRef target) {
  return ParseBool(target);
}

// Returns true even for text that is no boolean; the null in the output tells the caller so.
bool QdLogicEvalStringParsedAsBool(QdStringRef target, QdBooleanRef *r_value) {
  *r_value = ParseBool(target);
  return true;
}

}  // extern "C"

extern "C" const uint8_t kQdStdlibLogicModuleImage[];
extern "C" const size_t kQdStdlibLogicModuleImageSize;

// Both forms of formatting and parsing are entered, the one returning its result directly and the
// one writing it to an output.
#define QD_LOGIC_HANDLERS(X)          \
  X(QdLogicEvalNot)                   \
  X(QdLogicEvalIsEqualTo)             \
  X(QdLogicEvalIsNotEqualTo)          \
  X(QdLogicEvalBoolFormattedAsString) \
  X(QdLogicExecFormatBoolAsString)    \
  X(QdLogicEvalStringParsedAsBool)    \
  X(QdLogicExecParseStringAsBool)

QD_STDLIB_DEFINE_MODULE("com.zortavel.logic", kQdStdlibLogicModuleImage, QD_LOGIC_HANDLERS,
                        QdStdlibInitializeNothing, QdStdlibFinalizeNothing)
