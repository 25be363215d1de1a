// The maths of the waveform PCA: the subsampling step, the scatter matrix and
// its principal axes.

#include "numeric/waveform_pca.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace kwx {
namespace {

// The step is n / limit rounded up: 250 over 100 needs 3, since 2 would keep 125. The count used
// rounds down, so 101 at step 2 gives 50. A zero or negative limit means no limit. In the last
// case n + limit does not fit in int32_t.
TEST(WaveformPca, StepKeepsAtMostTheLimit) {
    struct Case {
        int32_t n, limit, step, used;
    } cases[] = {
        {250, 100, 3, 83}, {101, 100, 2, 50}, {100, 100, 1, 100}, {300, 100, 3, 100},
        {2, 10000, 1, 2},  {250, 0, 1, 250},  {250, -7, 1, 250},  {2147483647, 1, 2147483647, 1},
    };
    for (const auto& c : cases) {
        const int32_t s = pcaStep(c.n, c.limit);
        EXPECT_EQ(s, c.step) << c.n << " " << c.limit;
        EXPECT_EQ(c.n / s, c.used) << c.n << " " << c.limit;
    }
}

// Two waveforms: the scatter matrix is half the outer product of their
// difference, so the first axis is that difference scaled to unit length.
TEST(WaveformPca, TwoWaveformsGiveTheirNormalisedDifference) {
    // The fourth samples are equal, so their row and column must be zero; the fifth differ by
    // -65535, which does not fit in int16_t.
    const std::vector<int16_t> a{100, -200, 300, 50, -32768, 7};
    const std::vector<int16_t> b{-20, 40, 310, 50, 32767, -9};
    WaveformScatter scatter(6);
    scatter.add(a);
    scatter.add(b);
    EXPECT_EQ(scatter.usedCount(), 2);

    const OneBasedMatrix s = scatter.scatterMatrix();
    double norm = 0.0;
    for (size_t i = 0; i < a.size(); ++i) norm += std::pow(double(a[i]) - b[i], 2);
    norm = std::sqrt(norm);
    for (int i = 1; i <= 6; ++i) {
        for (int j = 1; j <= 6; ++j) {
            const double di = double(a[i - 1]) - b[i - 1], dj = double(a[j - 1]) - b[j - 1];
            // Each waveform lies half the difference from the mean, so two quarter products add up
            // to half, undivided by the count: s[1][2] is 120 * -240 / 2 = -14400.
            EXPECT_NEAR(s[i][j], di * dj / 2, 1e-6);
        }
    }

    const PrincipalAxes axes = principalAxes(s);
    EXPECT_EQ(axes.outcome, JacobiOutcome::Converged);
    EXPECT_NEAR(axes.values[1], norm * norm / 2, 1e-6 * norm * norm);
    // An axis is defined only up to its sign, so the sign is taken from the first component, where
    // the difference is 120 and not zero.
    const double sign = axes.vectors[1][1] * (double(a[0]) - b[0]) > 0 ? 1.0 : -1.0;
    for (int j = 1; j <= 6; ++j) {
        EXPECT_NEAR(axes.vectors[j][1], sign * (double(a[j - 1]) - b[j - 1]) / norm, 1e-9) << j;
    }
    // The other five eigenvalues are zero in theory and their axes arbitrary, so only unit length
    // and descending order are checked.
    for (int k = 1; k <= 6; ++k) {
        double length = 0.0;
        for (int j = 1; j <= 6; ++j) length += axes.vectors[j][k] * axes.vectors[j][k];
        EXPECT_NEAR(length, 1.0, 1e-9) << k;
        if (k > 1) {
            EXPECT_GE(axes.values[k - 1], axes.values[k]);
        }
    }
}

TEST(WaveformPca, NothingUsedGivesAZeroMatrix) {
    WaveformScatter scatter(3);
    const OneBasedMatrix s = scatter.scatterMatrix();
    for (int i = 1; i <= 3; ++i) {
        // Exact comparison also fails on NaN, which a mean over zero waveforms could give.
        for (int j = 1; j <= 3; ++j) EXPECT_EQ(s[i][j], 0.0);
    }
}

TEST(WaveformPca, UnconvergedAxesSaySo) {
    OneBasedMatrix s(2);
    s[1][1] = s[2][2] = 1.0;
    // A NaN off the diagonal cannot be rotated away, so the sweeps run out.
    s[1][2] = s[2][1] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(principalAxes(s).outcome, JacobiOutcome::TooManySweeps);
}

TEST(WaveformPca, WaveformOfTheWrongLengthIsRefused) {
    WaveformScatter scatter(4);
    const std::vector<int16_t> three{1, 2, 3};
    EXPECT_THROW(scatter.add(three), std::invalid_argument);
}

}  // namespace
}  // namespace kwx
