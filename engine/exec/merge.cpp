// The merge function's template scan: [[expression]] and <?statements?> constructs are found
// (brackets nest inside [[ ]]), evaluated through the caller's evaluator and replaced by the
// text of their values; text put in is not scanned again. The context form evaluates them as
// script in the calling setting.
#include "engine/exec/format.h"
#include "engine/exec/text_routines.h"
#include "engine/exec/value_text.h"
#include "engine/object/object.h"
#include "engine/script/script.h"

namespace {

// The end (just past the closing pair) of the construct opening at b, or 0 when there is none.
uint32_t ConstructEnd(QdStringRef text, uint32_t b, uint32_t length, bool *r_statements) {
  char16_t first = QdStringGetCharAtIndex(text, b);
  char16_t second = QdStringGetCharAtIndex(text, b + 1);
  if (first == '<' && second == '?') {
    *r_statements = true;
    for (uint32_t i = b + 2; i + 1 < length; i++) {
      if (QdStringGetCharAtIndex(text, i) == '?' && QdStringGetCharAtIndex(text, i + 1) == '>') {
        return i + 2;
      }
    }
    return 0;
  }
  if (first == '[' && second == '[') {
    *r_statements = false;
    uint32_t depth = 0;
    for (uint32_t i = b + 2; i < length; i++) {
      char16_t c = QdStringGetCharAtIndex(text, i);
      if (c == '[') {
        depth++;
      } else if (c == ']') {
        if (depth > 0) {
          depth--;
        } else if (i + 1 < length && QdStringGetCharAtIndex(text, i + 1) == ']') {
          return i + 2;
        }
      }
    }
  }
  return 0;
}

}  // namespace

bool QdExecStringsMergeText(QdMergeEvaluator evaluate, void *context, QdStringRef text,
                            QdStringRef *r_text) {
  if (QdStringIsEmpty(text)) {
    *r_text = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
    return true;
  }
  QdAutoRef<QdStringRef> work;
  if (!QdStringMutableCopy(text, &work)) return false;
  uint32_t length = QdStringGetLength(work);
  uint32_t b = 0;
  while (b + 1 < length) {
    bool statements = false;
    uint32_t end = ConstructEnd(work, b, length, &statements);
    if (end == 0) {
      b++;
      continue;
    }
    QdAutoRef<QdStringRef> replacement;
    if (end - b <= 4) {
      replacement = QdAutoRef<QdStringRef>::Retained(kQdEmptyString);
    } else {
      QdAutoRef<QdStringRef> inner;
      QdAutoRef<QdValueRef> value;
      if (!QdStringCopySubstring(work, QdRangeMake(b + 2, end - b - 4), &inner)) return false;
      // Errors of a construct that fails are not the script's: it stays in the text.
      gErrorLock++;
      bool evaluated = evaluate(context, inner, statements, &value);
      gErrorLock--;
      if (!evaluated) {
        b = end;
        continue;
      }
      if (!QdExecValueCopyString(value, &replacement)) return false;
    }
    if (!QdStringReplace(work, QdRangeMake(b, end - b), replacement)) return false;
    uint32_t inserted = QdStringGetLength(replacement);
    length = length - (end - b) + inserted;
    b += inserted;
  }
  return QdStringCopy(work, r_text);
}

namespace {

// One construct, run in a copy of the calling context so that what its text changes (the
// delimiters, the number format) lasts only for that run.
bool EvaluateInContext(void *context, QdStringRef source, bool statements, QdValueRef *r_value) {
  // A construct whose text merges itself again stays as it is once the stack runs deep.
  if (QdMessageRecursionLimitReached()) return false;
  QdExecContext copy(*static_cast<QdExecContext *>(context));
  if (!statements) {
    QdExecEvalStringAsValue(copy, source, r_value);
    return !copy.hasError() && *r_value != nullptr;
  }
  QdExecDoScript(copy, source, 0, 0);
  if (copy.hasError()) return false;
  bool copied = gResult->copyValue(r_value);
  QdResultClear();
  return copied;
}

}  // namespace

void QdExecStringsEvalMerge(QdExecContext &ctx, QdStringRef text, QdStringRef *r_text) {
  if (!QdExecStringsMergeText(EvaluateInContext, &ctx, text, r_text))
    ctx.setStatus(kQdExecStatusError);
}
