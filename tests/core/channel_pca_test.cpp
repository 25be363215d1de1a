// The PCA vectors stored in a channel file header: which slots they fill,
// which keep what the header held, and the eigen routine's notice. Reading the
// channel files back is exercised through whole runs in channel_files_test.

#include "operations/internal/channel_pca.h"
#include "formats/channel_file_format.h"
#include "numeric/waveform_pca.h"
#include "tests/support/recording_host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace kwx {
namespace {

using test::RecordingHost;

constexpr float kMarker = 9.5f;  // what the header held before

ChannelFileHeader markedHeader() {
    ChannelFileHeader header;
    for (auto& vector : header.PcaVectors) vector.fill(kMarker);
    return header;
}

OneBasedMatrix scatterOf(const std::vector<std::vector<int16_t>>& waveforms) {
    WaveformScatter scatter(static_cast<int>(waveforms.front().size()));
    for (const auto& w : waveforms) scatter.add(w);
    return scatter.scatterMatrix();
}

TEST(ChannelPca, ChunkHoldsFourMebibytesOfWholeRecords) {
    EXPECT_EQ(pcaRecordsPerChunk(32), 4194304u / 80u);
    EXPECT_EQ(pcaRecordsPerChunk(128), 4194304u / 272u);
}

// The first min(4, P) vectors get P unit-length slots each; slots from P on,
// and the vectors beyond the P-th, keep what the header held.
TEST(ChannelPca, VectorsFillTheFirstPSlotsOfTheFirstFourVectors) {
    const std::vector<std::vector<std::vector<int16_t>>> cases{
        {{1, 5}, {3, -4}, {0, 2}},
        {{100, -200, 300, 50, -32768, 7}, {-20, 40, 310, 50, 32767, -9}, {5, 5, 5, 5, 5, 5}},
    };
    for (const auto& waveforms : cases) {
        const int p = static_cast<int>(waveforms.front().size());
        ChannelFileHeader header = markedHeader();
        RecordingHost host;
        storePcaVectors(header, scatterOf(waveforms), host);
        EXPECT_EQ(header.PcaValid, 1);
        EXPECT_TRUE(host.log.empty());
        for (int k = 0; k < kPcaVectorCount; ++k) {
            double length = 0.0;
            for (int j = 0; j < p; ++j)
                length += double(header.PcaVectors[k][j]) * header.PcaVectors[k][j];
            if (k < p) {
                EXPECT_NEAR(length, 1.0, 1e-6) << p << " " << k;
            }
            for (int j = k < p ? p : 0; j < kPcaVectorSlots; ++j) {
                EXPECT_EQ(header.PcaVectors[k][j], kMarker) << p << " " << k << " " << j;
            }
        }
    }
}

// The eigen routine giving up is the user's to know, with its own caption;
// the vectors are stored as they stand.
TEST(ChannelPca, UnconvergedVectorsAreStoredAfterANotice) {
    OneBasedMatrix s(4);
    for (int i = 1; i <= 4; ++i) s[i][i] = i;
    s[1][2] = s[2][1] = std::numeric_limits<double>::quiet_NaN();
    ChannelFileHeader header = markedHeader();
    RecordingHost host;
    storePcaVectors(header, s, host);
    EXPECT_EQ(host.notices, (std::vector<std::pair<std::string, std::string>>{
                                {"Too many iterations in routine jacobi", "Message"}}));
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(header.PcaValid, 1);
    EXPECT_NE(header.PcaVectors[0][0], kMarker);
}

}  // namespace
}  // namespace kwx
