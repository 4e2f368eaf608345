#pragma once

#include "platform/SentenceEmbedder.h"

#include <optional>

namespace kestrum {

// Vector products in double precision. Four running sums let the compiler
// keep several additions in flight; the grouping differs from a plain loop
// only in the last bits.
double dotProduct(const double* a, const double* b, qsizetype n);
double dotProduct(const double* a, const float* b, qsizetype n);
double sumOfSquares(const double* a, qsizetype n);
double sumOfSquares(const float* a, qsizetype n);

// The dot product over the product of the norms; nothing when the lengths
// differ, are zero, or the product of the norms is not positive.
std::optional<double> cosineSimilarity(const SentenceVector& a, const SentenceVector& b);

} // namespace kestrum
