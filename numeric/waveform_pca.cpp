#include "numeric/waveform_pca.h"

#include "numeric/eigen_sort.h"

#include <cmath>
#include <stdexcept>

namespace kwx {

int32_t pcaStep(int32_t waveformCount, int32_t limit) {
    if (limit <= 0 || waveformCount <= limit) return 1;
    const double step = std::ceil(static_cast<double>(waveformCount) / limit);
    return step > 1.0 ? static_cast<int32_t>(step) : 1;
}

WaveformScatter::WaveformScatter(int pointsPerWaveform)
    : points_(pointsPerWaveform),
      sum_(makeOneBasedVector(points_)),
      products_(points_),
      x_(points_ > 0 ? static_cast<size_t>(points_) + 1 : 1) {
    if (points_ < 0) throw std::invalid_argument("WaveformScatter: negative points per waveform");
}

// Where the processor has AVX2 the row loop takes four products at a time.
// Only AVX2 is asked for, not FMA: every product is still rounded and added
// on its own, in the same order, so the sums come out the same bit for bit.
// The choice is made when the program loads (an ELF feature; Windows builds
// keep the plain loop).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && defined(__ELF__)
__attribute__((target_clones("avx2", "default")))
#endif
void WaveformScatter::add(std::span<const int16_t> samples) {
    if (samples.size() != static_cast<size_t>(points_)) {
        throw std::invalid_argument("WaveformScatter: waveform of the wrong length");
    }
    const int p = points_;
    // The products are summed in float64. An int16 product fits in 31 bits, so
    // forming it in float64 gives the same exact value as in 32-bit integers,
    // and the row loop vectorises with plain SSE2 (no 32-bit vector multiply).
    // The samples are converted once per waveform, not once per product.
    double* __restrict x = x_.data();  // apart from the products: the row loop vectorises
    for (int i = 1; i <= p; ++i) x[i] = samples[static_cast<size_t>(i - 1)];
    for (int i = 1; i <= p; ++i) {
        sum_[i] += x[i];
        double* __restrict row = products_[i];
        const double xi = x[i];
        for (int j = i; j <= p; ++j) row[j] += xi * x[j];
    }
    ++used_;
}

OneBasedMatrix WaveformScatter::scatterMatrix() const {
    const int p = points_;
    const double inverseCount = 1.0 / static_cast<double>(used_ > 0 ? used_ : 1);
    OneBasedMatrix a(p);
    for (int i = 1; i <= p; ++i) {
        for (int j = i; j <= p; ++j) {
            a[i][j] = products_[i][j] - sum_[i] * sum_[j] * inverseCount;
            a[j][i] = a[i][j];
        }
    }
    return a;
}

PrincipalAxes principalAxes(OneBasedMatrix symmetric) {
    const int n = symmetric.size();
    PrincipalAxes axes{makeOneBasedVector(n), OneBasedMatrix(n)};
    int32_t rotations = 0;
    axes.outcome = jacobi(symmetric, n, axes.values, axes.vectors, rotations);
    eigenSort(axes.values, axes.vectors, n);
    return axes;
}

}  // namespace kwx
