// Extents, matrix product, transpose and dot product (see exec_matrices.h). A matrix lives in
// one dense block only while one operation runs.
#include "engine/exec/exec_matrices.h"

#include <stdio.h>

#include "engine/exec/exec_logic.h"
#include "foundation/api/auto_ref.h"

namespace {

// Turns script arrays with keys such as "2,3" into numeric matrices and back. The extents come
// from parsing every key; a shape is accepted only if it is two-dimensional and the element count
// equals rows times columns. The product then copies both operands into dense blocks, while the
// transpose needs just the shape and moves the values unconverted. The dot product uses neither
// and pairs elements by key. Results are built in a local array and handed to the caller only on
// success.
struct QdExecMatrix {
  // Cell (i, j) of the block belongs to the key (firstRow + i, firstColumn + j), so indices need
  // not start at 1 and may be negative.
  int32_t rows = 0, firstRow = 0, columns = 0, firstColumn = 0;
  std::vector<double> cells;  // row-major
  // Takes offsets from zero, not key indices: with 3 columns, at(1, 2) is cells[5]. The operands
  // are widened before multiplying so that the position is not computed in 32 bits.
  double &at(int32_t i, int32_t j) { return cells[size_t(i) * size_t(columns) + size_t(j)]; }
};

// Two 32-bit integers take at most 11 characters each, so with the comma and the terminator 24
// bytes are enough.
bool MakeKey(int32_t row, int32_t column, QdAutoRef<QdNameRef> &r_key) {
  char text[32];
  int length = snprintf(text, sizeof text, "%d,%d", row, column);
  return QdNameCreateWithNativeChars(text, static_cast<uint32_t>(length), &r_key);
}

// The two-dimensional shape of the array, when every cell of its ranges can be there.
bool Shape(QdArrayRef array, QdExecMatrix &r_matrix) {
  std::vector<int32_t> smallest, largest;
  QdExecArraysComputeExtents(array, smallest, largest);
  // Also rejects an empty array and keys that are no integer lists, since both leave the extents
  // empty.
  if (smallest.size() != 2) return false;
  // A range holds up to 2^32 indices: the product is taken unsigned, where 2^64 wraps to 0, the
  // count of no array with extents.
  uint64_t rows = uint64_t(int64_t(largest[0]) - smallest[0] + 1);
  uint64_t columns = uint64_t(int64_t(largest[1]) - smallest[1] + 1);
  // Keys "1,1" and "2,2" span 2 by 2 cells but count 2, so they are refused. Equality alone does
  // not prove that each cell exists: "01,1" parses like "1,1" but is another key. The fetches by
  // rebuilt key find such a gap.
  if (rows * columns != QdArrayGetCount(array)) return false;
  r_matrix.rows = static_cast<int32_t>(rows);
  r_matrix.columns = static_cast<int32_t>(columns);
  r_matrix.firstRow = smallest[0];
  r_matrix.firstColumn = smallest[1];
  return true;
}

// Fails on the first cell that is absent or not numeric, leaving r_matrix partly filled; callers
// must then discard it.
bool QdExecMatrixFromArray(QdExecContext &ctx, QdArrayRef array, QdExecMatrix &r_matrix) {
  if (!Shape(array, r_matrix)) return false;
  r_matrix.cells.assign(size_t(r_matrix.rows) * size_t(r_matrix.columns), 0.0);
  for (int32_t i = 0; i < r_matrix.rows; ++i)
    for (int32_t j = 0; j < r_matrix.columns; ++j) {
      QdAutoRef<QdNameRef> key;
      QdValueRef cell;
      if (!MakeKey(r_matrix.firstRow + i, r_matrix.firstColumn + j, key) ||
          !QdArrayFetchValue(array, true, key, &cell) || !ctx.convertToDouble(cell, &r_matrix.at(i, j)))
        return false;
    }
  return true;
}

}  // namespace

// For "2,3" the first pass cuts at position 1 and stores 2, the second runs to the end and stores
// 3. An empty key succeeds with no indices, so callers that need a dimension must test for that.
bool QdExecArraysParseKeyIndices(QdNameRef key, std::vector<int32_t> &r_indices) {
  r_indices.clear();
  QdStringRef text = QdNameGetString(key);
  uint32_t length = QdStringGetLength(text);
  if (length == 0) return true;
  uint32_t start = 0;
  for (;;) {
    uint32_t comma = length;
    QdStringFirstIndexOfCharInRange(text, ',', {start, length - start}, 0, &comma);
    QdAutoRef<QdStringRef> piece;
    QdAutoRef<QdNumberRef> number;
    if (!QdStringCopySubstring(text, {start, comma - start}, &piece) ||
        !QdNumberParse(piece, &number)) {
      // A key that is no number is an ordinary answer here, so the error left by the failed parse
      // must not linger.
      QdErrorReset();
      return false;
    }
    r_indices.push_back(QdNumberFetchAsInteger(number));
    // Testing the comma rather than the next start makes "2," go round once more, where its empty
    // last piece is refused.
    if (comma >= length) return true;
    start = comma + 1;
  }
}

void QdExecArraysComputeExtents(QdArrayRef array, std::vector<int32_t> &r_smallest,
                                std::vector<int32_t> &r_largest) {
  r_smallest.clear();
  r_largest.clear();
  std::vector<int32_t> indices;
  uintptr_t iterator = 0;
  QdNameRef key;
  QdValueRef element;
  bool first = true;
  while (QdArrayIterate(array, &iterator, &key, &element)) {
    // One unsuitable key clears what was gathered so far, so callers never see extents of only
    // part of the array.
    if (!QdExecArraysParseKeyIndices(key, indices) || indices.empty() ||
        (!first && indices.size() != r_smallest.size())) {
      r_smallest.clear();
      r_largest.clear();
      return;
    }
    // The first key seeds both bounds; starting from zeros would wrongly draw index 0 into the
    // range. Keys "2,3" and "4,1" give smallest 2,1 and largest 4,3.
    if (first) {
      r_smallest = r_largest = indices;
      first = false;
      continue;
    }
    for (size_t i = 0; i < indices.size(); ++i) {
      if (indices[i] < r_smallest[i]) r_smallest[i] = indices[i];
      if (indices[i] > r_largest[i]) r_largest[i] = indices[i];
    }
  }
}

void QdExecArraysEvalExtents(QdExecContext &ctx, QdArrayRef array, QdStringRef &r_text) {
  std::vector<int32_t> smallest, largest;
  QdExecArraysComputeExtents(array, smallest, largest);
  QdAutoRef<QdListRef> lines;
  if (!QdListCreateWithDelimiterChar('\n', &lines)) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  for (size_t i = 0; i < smallest.size(); ++i)
    if (!QdListAppendFormat(lines, "%d,%d", smallest[i], largest[i])) {
      ctx.setStatus(kQdExecStatusError);
      return;
    }
  if (!QdListCopyAsString(lines, &r_text)) ctx.setStatus(kQdExecStatusError);
}

void QdExecArraysEvalMatrixmultiply(QdExecContext &ctx, QdArrayRef left, QdArrayRef right,
                                    QdArrayRef &r_product) {
  QdAutoRef<QdArrayRef> product;
  if (!QdArrayCreateMutable(&product)) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  bool left_empty = QdArrayGetCount(left) == 0, right_empty = QdArrayGetCount(right) == 0;
  // Two empty arrays multiply to an empty one, but a single empty operand is error 305 below.
  if (left_empty && right_empty) {
    r_product = product.take();
    return;
  }
  QdExecMatrix a, b;
  // Besides the usual rule that left columns equal right rows, both operands must start at the
  // same row and column index. The product's keys can then be numbered from the left operand
  // alone.
  if (left_empty || right_empty || !QdExecMatrixFromArray(ctx, left, a) ||
      !QdExecMatrixFromArray(ctx, right, b) || a.columns != b.rows ||
      a.firstRow != b.firstRow || a.firstColumn != b.firstColumn) {
    ctx.throwError(kQdExecErrorMatrixMultiply);
    return;
  }
  for (int32_t i = 0; i < a.rows; ++i)
    for (int32_t j = 0; j < b.columns; ++j) {
      double sum = 0;
      // Row (1, 2) of the left with column (3, 4) of the right gives 1*3 + 2*4 = 11.
      for (int32_t k = 0; k < a.columns; ++k) sum += a.at(i, k) * b.at(k, j);
      QdAutoRef<QdNameRef> key;
      QdAutoRef<QdNumberRef> number;
      if (!MakeKey(a.firstRow + i, a.firstColumn + j, key) ||
          !QdNumberCreateWithReal(sum, &number) || !QdArrayStoreValue(product, true, key, number)) {
        ctx.setStatus(kQdExecStatusError);
        return;
      }
    }
  r_product = product.take();
}

// The value at "2,3" is stored at "3,2" without conversion to a number, so cells may hold text. An
// empty array has no shape and raises 601.
void QdExecArraysEvalTranspose(QdExecContext &ctx, QdArrayRef array, QdArrayRef &r_transposed) {
  QdExecMatrix shape;
  QdAutoRef<QdArrayRef> result;
  if (!Shape(array, shape) || !QdArrayCreateMutable(&result)) {
    ctx.throwError(kQdExecErrorTranspose);
    return;
  }
  // Counted from the first index: the index after the last may lie past the 32-bit range.
  for (int32_t i = 0; i < shape.rows; ++i)
    for (int32_t j = 0; j < shape.columns; ++j) {
      const int32_t r = shape.firstRow + i, c = shape.firstColumn + j;
      QdAutoRef<QdNameRef> from, to;
      QdValueRef cell;
      if (!MakeKey(r, c, from) || !MakeKey(c, r, to) || !QdArrayFetchValue(array, true, from, &cell) ||
          !QdArrayStoreValue(result, true, to, cell)) {
        ctx.throwError(kQdExecErrorTranspose);
        return;
      }
    }
  r_transposed = result.take();
}

// Walks the left array only: each of its keys must exist on the right, while extra keys on the
// right are ignored. Keys can be any names; {a: 2, b: 3} with {a: 4, b: 5} gives 8 + 15 = 23, and
// an empty left array gives 0.
void QdExecArraysEvalVectordotproduct(QdExecContext &ctx, QdArrayRef left, QdArrayRef right,
                                      double &r_product) {
  bool case_sensitive = QdExecKeysAreCaseSensitive(ctx);
  double sum = 0;
  uintptr_t iterator = 0;
  QdNameRef key;
  QdValueRef element;
  while (QdArrayIterate(left, &iterator, &key, &element)) {
    double a, b;
    QdValueRef other;
    if (!ctx.convertToDouble(element, &a) ||
        !QdArrayFetchValue(right, case_sensitive, key, &other) || !ctx.convertToDouble(other, &b)) {
      ctx.throwError(kQdExecErrorDotProduct);
      return;
    }
    sum += a * b;
  }
  r_product = sum;
}
