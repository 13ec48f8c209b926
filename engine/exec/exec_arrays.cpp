// Combining arrays into text and splitting text into arrays, the key-set operations and the
// array filters (see exec_arrays.h).
#include "engine/exec/exec_arrays.h"

#include <algorithm>
#include <vector>

#include "engine/exec/each_expression.h"
#include "engine/exec/exec_logic.h"
#include "foundation/api/auto_ref.h"

namespace {

// Turns arrays into delimited text and back, merges arrays by key, and filters their elements. The
// text builders collect pieces in a list and join them once at the end, while the set operations
// and filters edit a mutable copy and walk an original, so an iteration never runs over the array
// being changed. The set commands all pass through SetOperation and the filters all end in
// QdExecArraysFilterKeys. Delimiters, string options and key case rules come from the running
// context. Intermediate values sit in auto references, so an early return after a failure releases
// them.
struct KeyedElement {
  // All three are plain references stored without a retain, so a pair is usable only while the
  // array it came from is alive and unchanged.
  QdNameRef key;
  QdStringRef keyText;  // the key's string, fetched once for the sort
  QdValueRef element;
};

// Returns false so that a bool helper can set the status and leave in one statement; the void
// operations call it and then return themselves.
bool Fail(QdExecContext &ctx) {
  ctx.setStatus(kQdExecStatusError);
  return false;
}

// The pairs of the array, ascending by the exact text of their keys (so 10 sorts before 2).
std::vector<KeyedElement> SortedElements(QdArrayRef array) {
  std::vector<KeyedElement> pairs;
  pairs.reserve(QdArrayGetCount(array));
  uintptr_t iterator = 0;
  QdNameRef key;
  QdValueRef element;
  while (QdArrayIterate(array, &iterator, &key, &element))
    pairs.push_back({key, QdNameGetString(key), element});
  // The compare options are a fixed 0 rather than the context's string options, so the order is
  // the same whatever case setting the script runs under.
  std::sort(pairs.begin(), pairs.end(), [](const KeyedElement &a, const KeyedElement &b) {
    return QdStringCompareTo(a.keyText, b.keyText, 0) < 0;
  });
  return pairs;
}

// Nested arrays have no text of their own here: they give the empty text.
bool ElementText(QdExecContext &ctx, QdValueRef element, QdStringRef *r_text) {
  if (QdValueGetTypeCode(element) == kQdValueTypeCodeArray) {
    *r_text = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
    // The shared empty string is retained first because the caller's auto reference will release
    // whatever it receives, just as it does a converted text.
    return true;
  }
  return QdExecConvertToString(ctx, element, r_text);
}

// Tests the type only and converts nothing, so an empty string does not count as an empty array in
// the set operations.
bool IsArray(QdValueRef value) { return QdValueGetTypeCode(value) == kQdValueTypeCodeArray; }

}  // namespace

// The separator is a line feed whatever row delimiter the context holds. The keys come in the
// array's iteration order, not sorted.
void QdExecArraysEvalKeys(QdExecContext &ctx, QdArrayRef array, QdStringRef &r_keys) {
  QdAutoRef<QdStringRef> line_feed;
  if (!QdStringCreateWithCString("\n", &line_feed)) {
    Fail(ctx);
    return;
  }
  QdExecArraysCombineAsSet(ctx, array, line_feed, r_keys);
}

// With "," and "=" the array {b:2, a:1} becomes "a=1,b=2"; with a null key delimiter the keys only
// decide the order and the result is "1,2". Delimiters that occur inside a key or an element are
// copied as they are, so such text will not split back into the same array.
void QdExecArraysCombineByDelimiters(QdExecContext &ctx, QdArrayRef array,
                                     QdStringRef element_delimiter, QdStringRef key_delimiter,
                                     QdStringRef &r_string) {
  QdAutoRef<QdListRef> list;
  if (!QdListCreateWithDelimiter(element_delimiter, &list)) {
    Fail(ctx);
    return;
  }
  for (const KeyedElement &pair : SortedElements(array)) {
    QdAutoRef<QdStringRef> text;
    if (!ElementText(ctx, pair.element, &text)) {
      Fail(ctx);
      return;
    }
    if (key_delimiter != nullptr) {
      // The entry is assembled in a string of its own, so that the list puts its delimiter between
      // whole key and element pairs and not inside them.
      QdAutoRef<QdStringRef> entry;
      if (!QdStringCreateMutable(0, &entry) ||
          !QdStringAppend(entry, pair.keyText) ||
          !QdStringAppend(entry, key_delimiter) || !QdStringAppend(entry, text)) {
        Fail(ctx);
        return;
      }
      text = entry;
    }
    if (!QdListAppend(list, text)) {
      Fail(ctx);
      return;
    }
  }
  if (!QdListCopyAsString(list, &r_string)) Fail(ctx);
}

void QdExecArraysCombineByRow(QdExecContext &ctx, QdArrayRef array, QdStringRef &r_string) {
  // The null key delimiter leaves the keys out of the text; they still set the row order, by their
  // text.
  QdExecArraysCombineByDelimiters(ctx, array, ctx.getRowDelimiter(), nullptr, r_string);
}

// Treats each element as a column of row-delimited cells and lays the columns side by side in
// numeric key order. It first checks the keys, then converts the elements, then takes one cell
// from each column per output row.
void QdExecArraysCombineByColumn(QdExecContext &ctx, QdArrayRef array, QdStringRef &r_string) {
  struct Column {
    int32_t index;
    QdValueRef element;
  };
  std::vector<Column> columns;
  uintptr_t iterator = 0;
  QdNameRef key;
  QdValueRef element;
  while (QdArrayIterate(array, &iterator, &key, &element)) {
    QdAutoRef<QdNumberRef> number;
    // Columns are ordered by number, not text, so here 2 comes before 10. A key that does not
    // convert to a number fails the whole operation.
    if (!ctx.convertToNumber(key, &number)) {
      Fail(ctx);
      return;
    }
    int32_t index = QdNumberFetchAsInteger(number);
    // Zero and negative indexes are errors, unlike a gap in the numbering, which gives the empty
    // text below. With positive indexes only, the subtraction in the gap check cannot overflow.
    if (index <= 0) {
      Fail(ctx);
      return;
    }
    columns.push_back({index, element});
  }
  std::sort(columns.begin(), columns.end(),
            [](const Column &a, const Column &b) { return a.index < b.index; });
  // Neighbours must differ by exactly 1. Keys 1, 2, 4 fail on the step of 2, and two keys that
  // convert to the same number fail on a step of 0; both give the empty text with no error. The
  // run is not required to begin at 1.
  for (size_t i = 1; i < columns.size(); ++i)
    if (columns[i].index - columns[i - 1].index != 1) {
      r_string = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
      return;
    }
  std::vector<QdAutoRef<QdStringRef>> texts(columns.size());
  // For each column, the offset in its text where the next unread cell begins; an offset equal to
  // the text's length means the column is used up.
  std::vector<uint32_t> positions(columns.size(), 0);
  for (size_t i = 0; i < columns.size(); ++i)
    if (!ElementText(ctx, columns[i].element, &texts[i])) {
      Fail(ctx);
      return;
    }
  QdStringRef row_delimiter = ctx.getRowDelimiter();
  QdStringOptions options = ctx.getStringOptions();
  QdAutoRef<QdListRef> rows;
  if (!QdListCreateWithDelimiter(row_delimiter, &rows)) {
    Fail(ctx);
    return;
  }
  // One pass builds one output row. For columns "a\nb" and "x" with a tab between cells, pass one
  // gives "a\tx", pass two "b\t", and pass three finds both columns used up and ends the loop. An
  // empty array ends it on the first pass.
  for (;;) {
    QdAutoRef<QdListRef> cells;
    if (!QdListCreateWithDelimiter(ctx.getColumnDelimiter(), &cells)) {
      Fail(ctx);
      return;
    }
    bool all_exhausted = true;
    for (size_t i = 0; i < texts.size(); ++i) {
      uint32_t length = QdStringGetLength(texts[i]);
      // A used-up column keeps this zero-length range, so it still adds an empty cell and later
      // columns stay in their places.
      QdRange cell = {positions[i], 0};
      if (positions[i] < length) {
        all_exhausted = false;
        QdRange rest = {positions[i], length - positions[i]};
        QdRange found;
        if (QdStringFind(texts[i], rest, row_delimiter, options, &found)) {
          cell.length = found.offset - positions[i];
          // Steps over the delimiter as well. When the delimiter ends the text, the offset reaches
          // the length, so a trailing delimiter does not start another cell.
          positions[i] = found.offset + found.length;
        } else {
          cell.length = rest.length;
          positions[i] = length;
        }
      }
      if (!QdListAppendSubstring(cells, texts[i], cell)) {
        Fail(ctx);
        return;
      }
    }
    // Checked before the row is joined, so the pass that read nothing adds no blank row at the
    // end.
    if (all_exhausted) break;
    QdAutoRef<QdStringRef> row;
    if (!QdListCopyAsString(cells, &row) || !QdListAppend(rows, row)) {
      Fail(ctx);
      return;
    }
  }
  if (!QdListCopyAsString(rows, &r_string)) Fail(ctx);
}

// Lists the keys in iteration order and ignores the elements, so a key whose element is false or
// empty is still listed.
void QdExecArraysCombineAsSet(QdExecContext &ctx, QdArrayRef array, QdStringRef delimiter,
                              QdStringRef &r_string) {
  QdAutoRef<QdListRef> list;
  if (!QdListCreateWithDelimiter(delimiter, &list)) {
    Fail(ctx);
    return;
  }
  uintptr_t iterator = 0;
  QdNameRef key;
  QdValueRef element;
  while (QdArrayIterate(array, &iterator, &key, &element))
    if (!QdListAppend(list, key)) {
      Fail(ctx);
      return;
    }
  if (!QdListCopyAsString(list, &r_string)) Fail(ctx);
}

// The key delimiter is handed on as given; the set split below passes null there to get pieces
// without keys of their own.
void QdExecArraysSplitByDelimiters(QdExecContext &ctx, QdStringRef string,
                                   QdStringRef element_delimiter, QdStringRef key_delimiter,
                                   QdArrayRef &r_array) {
  if (!QdStringSplit(string, element_delimiter, key_delimiter, ctx.getStringOptions(), &r_array))
    Fail(ctx);
}

// The reverse of combining by column: element n of the result holds the nth cell of every row,
// joined by the row delimiter. After each row all columns hold the same number of cells, which
// keeps row k of one column level with row k of the others. An empty string gives an empty array.
void QdExecArraysSplitByColumn(QdExecContext &ctx, QdStringRef string, QdArrayRef &r_array) {
  QdStringRef row_delimiter = ctx.getRowDelimiter();
  QdStringRef column_delimiter = ctx.getColumnDelimiter();
  QdStringOptions options = ctx.getStringOptions();
  std::vector<QdAutoRef<QdStringRef>> columns;
  uint32_t length = QdStringGetLength(string);
  uint32_t position = 0;
  // Rows finished so far, which is also the number of delimiters a column first met in this row
  // needs in front of its cell.
  uint32_t row = 0;
  // Stops at the end of the string, so a trailing row delimiter adds no further row, while an
  // empty row in the middle still counts as one.
  while (position < length) {
    QdRange found;
    uint32_t row_end = length, next = length;
    if (QdStringFind(string, {position, length - position}, row_delimiter, options, &found)) {
      row_end = found.offset;
      next = found.offset + found.length;
    }
    size_t cell_index = 0;
    uint32_t cell_start = position;
    // Runs at least once, so an empty row yields one empty cell. When a column delimiter ends the
    // row, one more pass adds the empty cell after it: "a\t" gives "a" and "".
    for (bool last = false; !last; ++cell_index) {
      uint32_t cell_end = row_end, after = row_end;
      last = true;
      // The search range stops at the row's end, so a column delimiter in a later row is not taken
      // for this one. The range is also not searched once it is empty.
      if (cell_start < row_end && QdStringFind(string, {cell_start, row_end - cell_start},
                                               column_delimiter, options, &found)) {
        cell_end = found.offset;
        after = found.offset + found.length;
        last = false;
      }
      // A row wider than those before it opens a new column. For "a\nb\tc" the second column is
      // created in row 1, gets one delimiter for the row it missed, and becomes "\nc". In row 0
      // each cell opens its column, so no text starts with a stray delimiter.
      if (cell_index == columns.size()) {
        columns.emplace_back();
        if (!QdStringCreateMutable(0, &columns.back())) {
          Fail(ctx);
          return;
        }
        for (uint32_t i = 0; i < row; ++i)
          if (!QdStringAppend(columns.back(), row_delimiter)) {
            Fail(ctx);
            return;
          }
      } else if (!QdStringAppend(columns[cell_index], row_delimiter)) {
        Fail(ctx);
        return;
      }
      QdAutoRef<QdStringRef> cell;
      if (!QdStringCopySubstring(string, {cell_start, cell_end - cell_start}, &cell) ||
          !QdStringAppend(columns[cell_index], cell)) {
        Fail(ctx);
        return;
      }
      cell_start = after;
    }
    // Columns this row had no cell for get an empty one.
    for (size_t i = cell_index; i < columns.size(); ++i)
      if (!QdStringAppend(columns[i], row_delimiter)) {
        Fail(ctx);
        return;
      }
    ++row;
    position = next;
  }
  QdAutoRef<QdArrayRef> result;
  if (!QdArrayCreateMutable(&result)) {
    Fail(ctx);
    return;
  }
  // The vector counts from 0 and the array keys from 1, matching the positive indexes that
  // combining by column accepts.
  for (size_t i = 0; i < columns.size(); ++i)
    if (!QdArrayStoreValueAtIndex(result, static_cast<int32_t>(i + 1), columns[i])) {
      Fail(ctx);
      return;
    }
  // Hands the local reference to the caller, who then owns it; the earlier failure returns leave
  // r_array untouched.
  r_array = result.take();
}

// Makes each piece a key with the element true. Repeated pieces store to the same key, so "a,b,a"
// gives two keys, and "a,A" gives one when keys ignore case.
void QdExecArraysSplitAsSet(QdExecContext &ctx, QdStringRef string, QdStringRef delimiter,
                            QdArrayRef &r_array) {
  QdAutoRef<QdArrayRef> pieces, result;
  if (!QdStringSplit(string, delimiter, nullptr, ctx.getStringOptions(), &pieces) ||
      !QdArrayCreateMutable(&result)) {
    Fail(ctx);
    return;
  }
  bool case_sensitive = QdExecKeysAreCaseSensitive(ctx);
  uintptr_t iterator = 0;
  QdNameRef key;
  QdValueRef piece;
  while (QdArrayIterate(pieces, &iterator, &key, &piece)) {
    QdAutoRef<QdNameRef> name;
    if (!ctx.convertToName(piece, &name) ||
        !QdArrayStoreValue(result, case_sensitive, name, kQdTrue)) {
      Fail(ctx);
      return;
    }
  }
  r_array = result.take();
}

namespace {

// One routine serves all four; the kind picks what happens when an operand is not an array, and
// which array is walked.
enum SetKind { kUnion, kIntersect, kDifference, kSymmetric };

// A recursive union or intersection fails on arrays nested deeper than this in both operands,
// rather than overflowing the machine stack.
constexpr uint32_t kRecursiveSetNestingLimit = 1000;

// Non-array operands are settled first and return an existing value with a new reference. Two
// arrays give a changed copy of the left one, so keys found in both keep the left element unless a
// recursive call replaces it.
bool SetOperation(QdExecContext &ctx, SetKind kind, bool recursive, QdValueRef left,
                  QdValueRef right, QdAutoRef<QdValueRef> &r_value, uint32_t depth = 0) {
  // The outermost pair is depth 0, so depth 1000 still runs and 1001 fails. Each caller up the
  // chain then fails too, and no partial result is returned.
  if (depth > kRecursiveSetNestingLimit) return Fail(ctx);
  bool left_array = IsArray(left), right_array = IsArray(right);
  switch (kind) {
    case kUnion:
    case kSymmetric:
      // The array wins when only one operand is an array; when neither is, the left value stands.
      // In a recursive union this also decides shared keys: {a:1} with {a:{x:2}} gives {a:{x:2}}.
      if (!right_array || !left_array) {
        r_value = QdAutoRef<QdValueRef>::Retained(right_array ? right : left);
        return true;
      }
      break;
    case kIntersect:
      // An array met by a plain value has nothing in common with it and becomes the empty string,
      // while a plain left value stays as it is. In a recursive intersection, {a:{x:1}} with {a:5}
      // therefore keeps the key a with an empty element.
      if (!left_array || !right_array) {
        r_value = QdAutoRef<QdValueRef>::Retained(left_array ? kQdEmptyString : left);
        return true;
      }
      break;
    case kDifference:
      // Without two arrays there are no keys to take away, so the left value is returned
      // unchanged.
      if (!left_array || !right_array) {
        r_value = QdAutoRef<QdValueRef>::Retained(left);
        return true;
      }
      break;
  }
  auto left_array_ref = static_cast<QdArrayRef>(left);
  auto right_array_ref = static_cast<QdArrayRef>(right);
  bool case_sensitive = QdExecKeysAreCaseSensitive(ctx);
  QdAutoRef<QdArrayRef> result;
  // The edits below go to this copy, while lookups and iteration use the operands themselves.
  if (!QdArrayMutableCopy(left_array_ref, &result)) return Fail(ctx);
  uintptr_t iterator = 0;
  QdNameRef key;
  QdValueRef element;
  if (kind == kIntersect) {
    // Walks the left array, whose copy loses the keys the right one lacks.
    while (QdArrayIterate(left_array_ref, &iterator, &key, &element)) {
      QdValueRef other;
      if (!QdArrayFetchValue(right_array_ref, case_sensitive, key, &other)) {
        // Without recursion this is the only edit: the right array decides which keys survive, and
        // its elements are not used.
        if (!QdArrayRemoveValue(result, case_sensitive, key)) return Fail(ctx);
      } else if (recursive) {
        QdAutoRef<QdValueRef> nested;
        if (!SetOperation(ctx, kind, true, element, other, nested, depth + 1) ||
            !QdArrayStoreValue(result, case_sensitive, key, nested))
          return Fail(ctx);
      }
    }
  } else {
    // The remaining kinds only need the right array's keys: left keys the right one lacks are
    // already in the copy and stay there.
    while (QdArrayIterate(right_array_ref, &iterator, &key, &element)) {
      QdValueRef mine;
      // Looks in the left operand and not in the result, so keys stored during this walk do not
      // count as held.
      bool held = QdArrayFetchValue(left_array_ref, case_sensitive, key, &mine);
      bool ok = true;
      // A shared key keeps the left element: {a:1, b:2} with {b:3, c:4} gives {a:1, b:2, c:4}.
      // Only the recursive form combines the two elements.
      if (kind == kUnion) {
        if (!held) {
          ok = QdArrayStoreValue(result, case_sensitive, key, element);
        } else if (recursive) {
          QdAutoRef<QdValueRef> nested;
          ok = SetOperation(ctx, kind, true, mine, element, nested, depth + 1) &&
               QdArrayStoreValue(result, case_sensitive, key, nested);
        }
      } else if (kind == kDifference) {
        if (held) ok = QdArrayRemoveValue(result, case_sensitive, key);
      } else {
        // Shared keys go and keys found only on the right come in: {a, b} with {b, c} gives {a,
        // c}, where c has the right array's element.
        ok = held ? QdArrayRemoveValue(result, case_sensitive, key)
                  : QdArrayStoreValue(result, case_sensitive, key, element);
      }
      if (!ok) return Fail(ctx);
    }
  }
  // Moves the one reference from the array holder to the value holder, so nothing is retained or
  // released on the way.
  r_value.reset(result.take());
  return true;
}

void RunSetOperation(QdExecContext &ctx, SetKind kind, bool recursive, QdValueRef left,
                     QdValueRef right, QdValueRef &r_value) {
  QdAutoRef<QdValueRef> result;
  // On failure the status is already set and r_value is left as the caller had it.
  if (SetOperation(ctx, kind, recursive, left, right, result)) r_value = result.take();
}

}  // namespace

void QdExecArraysUnion(QdExecContext &ctx, QdValueRef left, QdValueRef right, QdValueRef &r_value) {
  RunSetOperation(ctx, kUnion, false, left, right, r_value);
}
void QdExecArraysUnionRecursively(QdExecContext &ctx, QdValueRef left, QdValueRef right,
                                  QdValueRef &r_value) {
  RunSetOperation(ctx, kUnion, true, left, right, r_value);
}
void QdExecArraysIntersect(QdExecContext &ctx, QdValueRef left, QdValueRef right,
                           QdValueRef &r_value) {
  RunSetOperation(ctx, kIntersect, false, left, right, r_value);
}
void QdExecArraysIntersectRecursively(QdExecContext &ctx, QdValueRef left, QdValueRef right,
                                      QdValueRef &r_value) {
  RunSetOperation(ctx, kIntersect, true, left, right, r_value);
}
void QdExecArraysDifference(QdExecContext &ctx, QdValueRef left, QdValueRef right,
                            QdValueRef &r_value) {
  RunSetOperation(ctx, kDifference, false, left, right, r_value);
}
void QdExecArraysSymmetricDifference(QdExecContext &ctx, QdValueRef left, QdValueRef right,
                                     QdValueRef &r_value) {
  RunSetOperation(ctx, kSymmetric, false, left, right, r_value);
}

void QdExecArraysFilterKeys(QdExecContext &ctx, QdArrayRef array, bool without,
                            QdStringMatcher &matcher, bool match_keys, QdArrayRef &r_array) {
  QdAutoRef<QdArrayRef> result;
  if (!QdArrayMutableCopy(array, &result)) {
    Fail(ctx);
    return;
  }
  bool case_sensitive = QdExecKeysAreCaseSensitive(ctx);
  uintptr_t iterator = 0;
  QdNameRef key;
  QdValueRef element;
  while (QdArrayIterate(array, &iterator, &key, &element)) {
    // match_keys selects whether the matcher tests the key or the element stored under it.
    bool matched = matcher.matchElement(key, match_keys);
    // Matching can itself raise an error, and its answer then means nothing. The recorded error is
    // left as it is, and the partly filtered copy is dropped.
    if (ctx.hasError()) return;
    // The two flags being equal means removal: a match when filtering "without", or a miss when
    // filtering "with".
    if (matched == without && !QdArrayRemoveValue(result, case_sensitive, key)) {
      Fail(ctx);
      return;
    }
  }
  r_array = result.take();
}

void QdExecArraysFilterWithWildcard(QdExecContext &ctx, QdArrayRef array, QdStringRef pattern,
                                    bool without, bool match_keys, QdArrayRef &r_array) {
  QdWildcardMatcher matcher(pattern, array, ctx.getStringOptions());
  QdExecArraysFilterKeys(ctx, array, without, matcher, match_keys, r_array);
}

void QdExecArraysFilterWithRegex(QdExecContext &ctx, QdArrayRef array, QdStringRef pattern,
                                 bool without, bool match_keys, QdArrayRef &r_array) {
  QdRegexMatcher matcher(pattern, array, ctx.getStringOptions());
  QdAutoRef<QdStringRef> error;
  // Compiled once before the walk. A bad pattern raises its code together with the compiler's
  // message and leaves r_array unset, even for an empty array.
  if (!matcher.compile(&error)) {
    ctx.throwError(kQdExecErrorBadFilterPattern, error);
    return;
  }
  QdExecArraysFilterKeys(ctx, array, without, matcher, match_keys, r_array);
}

void QdExecArraysFilterWhere(QdExecContext &ctx, QdArrayRef array, QdExpression *condition,
                             bool without, bool match_keys, QdArrayRef &r_array) {
  // Declared before the matcher built from it, so it is destroyed after the matcher and stays
  // valid for the whole walk.
  QdEachExpression each(ctx, condition);
  if (!each.isReady()) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  QdExpressionMatcher matcher(each.asMatch(), array, ctx.getStringOptions());
  QdExecArraysFilterKeys(ctx, array, without, matcher, match_keys, r_array);
}
