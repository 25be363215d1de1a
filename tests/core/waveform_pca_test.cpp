// The pieces of the waveform PCA that need no file: the subsampling step, the
// scatter matrix and the vectors taken from it.

#include "formats/byte_order.h"
#include "numeric/waveform_pca.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kwx {
namespace {

std::vector<uint8_t> samplesLE(const std::vector<int16_t>& values) {
    std::vector<uint8_t> bytes(2 * values.size());
    for (size_t i = 0; i < values.size(); ++i) storeI16(&bytes[2 * i], values[i]);
    return bytes;
}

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

TEST(WaveformPca, ChunkHoldsFourMebibytesOfWholeRecords) {
    EXPECT_EQ(pcaRecordsPerChunk(32), 4194304u / 80u);
    EXPECT_EQ(pcaRecordsPerChunk(128), 4194304u / 272u);
}

// Two waveforms: the scatter matrix is half the outer product of their
// difference, so the first vector is that difference scaled to unit length.
TEST(WaveformPca, TwoWaveformsGiveTheirNormalisedDifference) {
    const std::vector<int16_t> a{100, -200, 300, 50, -32768, 7};
    const std::vector<int16_t> b{-20, 40, 310, 50, 32767, -9};
    WaveformScatter scatter(6);
    scatter.add(samplesLE(a).data());
    scatter.add(samplesLE(b).data());
    EXPECT_EQ(scatter.usedCount(), 2);

    const OneBasedMatrix s = scatter.scatterMatrix();
    double norm = 0.0;
    for (size_t i = 0; i < a.size(); ++i) norm += std::pow(double(a[i]) - b[i], 2);
    norm = std::sqrt(norm);
    for (int i = 1; i <= 6; ++i) {
        for (int j = 1; j <= 6; ++j) {
            const double di = double(a[i - 1]) - b[i - 1], dj = double(a[j - 1]) - b[j - 1];
            EXPECT_NEAR(s[i][j], di * dj / 2, 1e-6);
        }
    }

    const PcaVectorTable vectors = principalVectors(s, {});
    const double sign = vectors[0][0] * (double(a[0]) - b[0]) > 0 ? 1.0 : -1.0;
    for (int j = 0; j < 6; ++j) {
        EXPECT_NEAR(vectors[0][j], sign * (double(a[j]) - b[j]) / norm, 1e-6) << j;
    }
    for (int k = 0; k < 4; ++k) {
        double length = 0.0;
        for (int j = 0; j < 6; ++j) length += double(vectors[k][j]) * vectors[k][j];
        EXPECT_NEAR(length, 1.0, 1e-6) << k;
        for (int j = 6; j < 128; ++j) EXPECT_EQ(vectors[k][j], 0.0f);
    }
}

TEST(WaveformPca, ShortWaveformsLeaveTheMissingVectorsZero) {
    WaveformScatter scatter(2);
    scatter.add(samplesLE({1, 5}).data());
    scatter.add(samplesLE({3, -4}).data());
    scatter.add(samplesLE({0, 2}).data());
    const PcaVectorTable vectors = principalVectors(scatter.scatterMatrix(), {});
    for (int k = 0; k < 2; ++k) {
        EXPECT_NEAR(std::hypot(vectors[k][0], vectors[k][1]), 1.0, 1e-6);
    }
    for (int k = 2; k < 4; ++k) {
        for (const float slot : vectors[k]) EXPECT_EQ(slot, 0.0f);
    }
}

TEST(WaveformPca, NothingUsedGivesAZeroMatrix) {
    WaveformScatter scatter(3);
    const OneBasedMatrix s = scatter.scatterMatrix();
    for (int i = 1; i <= 3; ++i) {
        for (int j = 1; j <= 3; ++j) EXPECT_EQ(s[i][j], 0.0);
    }
}

}  // namespace
}  // namespace kwx
