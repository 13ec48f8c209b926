// Arrays used as matrices: keys that are comma-separated integers ("2,3" is row 2, column 3).
// The extents of such an array, the product and transpose of two-dimensional ones, and the dot
// product of two arrays taken as vectors.
#pragma once

#include <vector>

#include "engine/script/script.h"

enum : uint16_t {
  kQdExecErrorMatrixMultiply = 305,
  kQdExecErrorTranspose = 601,
  kQdExecErrorDotProduct = 891,
};

// The integers of a key cut at commas; false when a piece (an empty one too) is no number.
bool QdExecArraysParseKeyIndices(QdNameRef key, std::vector<int32_t> &r_indices);
// Per dimension the smallest and largest index; empty when the keys are not all integer lists
// of one length.
void QdExecArraysComputeExtents(QdArrayRef array, std::vector<int32_t> &r_smallest,
                                std::vector<int32_t> &r_largest);

// One line "smallest,largest" per dimension; empty when the array is not matrix-shaped.
void QdExecArraysEvalExtents(QdExecContext &ctx, QdArrayRef array, QdStringRef &r_text);
void QdExecArraysEvalMatrixmultiply(QdExecContext &ctx, QdArrayRef left, QdArrayRef right,
                                    QdArrayRef &r_product);
void QdExecArraysEvalTranspose(QdExecContext &ctx, QdArrayRef array, QdArrayRef &r_transposed);
void QdExecArraysEvalVectordotproduct(QdExecContext &ctx, QdArrayRef left, QdArrayRef right,
                                      double &r_product);
