/*
 * Computes dot products and norms in double precision and divides them into a cosine. Both
 * dotProduct overloads share one template, so a float and a double right-hand vector go through
 * the same arithmetic.
 */
#include "CosineSimilarity.h"

#include <cmath>

namespace kestrum {

namespace {

template <typename B>
double dotProductOf(const double* a, const B* b, qsizetype n)
{
    double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    qsizetype i = 0;
    for (; i + 4 <= n; i += 4) {
        s0 += a[i] * double(b[i]);
        s1 += a[i + 1] * double(b[i + 1]);
        s2 += a[i + 2] * double(b[i + 2]);
        s3 += a[i + 3] * double(b[i + 3]);
    }
    // Up to three elements are left over and go into s0: with n = 10 the loop above stops at i = 8
    // and this one adds a[8] and a[9].
    for (; i < n; ++i)
        s0 += a[i] * double(b[i]);
    return (s0 + s1) + (s2 + s3);
}

} // namespace

double dotProduct(const double* a, const double* b, qsizetype n)
{
    return dotProductOf(a, b, n);
}

double dotProduct(const double* a, const float* b, qsizetype n)
{
    return dotProductOf(a, b, n);
}

double sumOfSquares(const double* a, qsizetype n)
{
    return dotProduct(a, a, n);
}

double sumOfSquares(const float* a, qsizetype n)
{
    double s = 0;
    for (qsizetype i = 0; i < n; ++i)
        s += double(a[i]) * double(a[i]);
    return s;
}

std::optional<double> cosineSimilarity(const SentenceVector& a, const SentenceVector& b)
{
    const qsizetype n = a.size();
    if (n == 0 || n != b.size())
        return std::nullopt;
    const double norms = std::sqrt(sumOfSquares(a.constData(), n)) * std::sqrt(sumOfSquares(b.constData(), n));
    // Written as a negation so that a NaN is refused along with zero, before the division.
    if (!(norms > 0))
        return std::nullopt;
    return dotProduct(a.constData(), b.constData(), n) / norms;
}

} // namespace kestrum
