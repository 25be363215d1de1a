#pragma once
// Principal components of waveforms held in memory: which waveforms to use,
// their scatter matrix, and its eigenvectors by decreasing eigenvalue.

#include "numeric/jacobi.h"
#include "numeric/one_based.h"

#include <cstdint>
#include <span>
#include <vector>

namespace kwx {

// Every s-th waveform is used (1-based positions that are multiples of s), so
// that at most `limit` waveforms are used; a limit of 0 or below uses all.
int32_t pcaStep(int32_t waveformCount, int32_t limit);

// Sums and sums of products of the waveforms used.
class WaveformScatter {
public:
    explicit WaveformScatter(int pointsPerWaveform);

    // Adds one waveform of pointsPerWaveform samples.
    void add(std::span<const int16_t> samples);
    int64_t usedCount() const { return used_; }

    // S - sum x sum' / m (m = 1 when nothing was used): m times the sample
    // covariance matrix, symmetric, 1-based.
    OneBasedMatrix scatterMatrix() const;

private:
    int points_;
    int64_t used_ = 0;
    OneBasedVector sum_;
    OneBasedMatrix products_;  // filled for row <= column
    std::vector<double> x_;    // the samples being added, 1-based
};

// The eigenvalues of a symmetric matrix from largest to smallest, column k of
// `vectors` the unit eigenvector of values[k].
struct PrincipalAxes {
    OneBasedVector values;
    OneBasedMatrix vectors;
    // TooManySweeps: values and vectors are those of the last sweep, sorted.
    JacobiOutcome outcome = JacobiOutcome::Converged;
};

PrincipalAxes principalAxes(OneBasedMatrix symmetric);

}  // namespace kwx
