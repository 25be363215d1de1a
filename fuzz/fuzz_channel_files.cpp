// Fuzz target: make the channel files of a fuzzed recording, with or without
// the PCA and with a fuzzed waveform limit.
// Invariants: the input keeps every byte. A completed run leaves the header
// file, holding whole event and continuous blocks only, whose EventCounts
// match those blocks and whose LastTimestamp lies past them (its spike counts
// and LastTimestamp cover the blocks read, which the file does not hold); its
// waveform counts never exceed the records of the channel's file. Every
// channel file has a valid header; a complete one is 5660 + RecordCount x
// (24 + 2P) bytes with a waveform list that matches its records, an
// incomplete one holds whole records only.

#include "formats/byte_order.h"
#include "formats/channel_file_format.h"
#include "fuzz_support.h"
#include "operations/channel_files.h"

#include <array>
#include <cstdlib>
#include <cstring>

using namespace kwx;

namespace {

// Checks one channel file; returns its RecordCount (0 when it does not exist).
int32_t checkChannelFile(const std::string& path, int channel, int32_t points, bool complete) {
    if (!fuzz::fileExists(path)) return 0;
    const std::vector<uint8_t> bytes = fuzz::readBytes(path);
    fuzz::require(bytes.size() >= kChannelFileHeaderSize, "a channel file holds its header");
    const ChannelFileHeader header = ChannelFileHeader::decode(bytes.data());
    fuzz::require(header.FormatTag == kChannelFileFormatTag, "the format tag is 200");
    fuzz::require(header.Channel == channel, "the channel file names its channel");
    fuzz::require(header.PointsPerWaveform == points, "PointsPerWaveform comes from the input");
    fuzz::require(header.RecordCount >= 1, "a channel file has waveforms");
    const size_t recordSize = waveformRecordSize(points);
    const uint64_t records = static_cast<uint64_t>(header.RecordCount);
    const uint64_t body = bytes.size() - kChannelFileHeaderSize;
    if (!complete) {
        fuzz::require(body % recordSize == 0 && body / recordSize <= records,
                      "an incomplete channel file holds whole records only");
        return header.RecordCount;
    }
    fuzz::require(body == records * (recordSize + kWaveformListEntrySize),
                  "a complete channel file is 5660 + RecordCount x (24 + 2P) bytes");
    const uint8_t* list = bytes.data() + kChannelFileHeaderSize + records * recordSize;
    for (uint64_t i = 0; i < records; ++i) {
        const uint8_t* record = bytes.data() + kChannelFileHeaderSize + i * recordSize;
        const uint8_t* entry = list + i * kWaveformListEntrySize;
        fuzz::require(std::memcmp(entry, record, 2) == 0, "list entry and record share the unit");
        fuzz::require(
            loadI16(entry + 2) == 1 && loadU32(entry + 4) == 0 && loadU32(entry + 12) == 0,
            "list entry flag 1, reserved and value zero");
        fuzz::require(std::memcmp(entry + 8, record + 4, 4) == 0,
                      "list entry and record share TimestampLow");
    }
    return header.RecordCount;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ParamReader params(data, size);
    const uint8_t flags = params.byte();
    const std::string inputPath = fuzz::scratchPath("files-in.kwx");
    const std::string headerPath = fuzz::scratchPath("files-out.kwx0");
    ChannelFilesParams p;
    p.pcaEnabled = flags & 1;
    p.pcaWaveformLimit = static_cast<int8_t>(params.byte());
    p.inputPath = inputPath;
    p.headerPath = headerPath;
    fuzz::writeBytes(inputPath, data, size);

    RunEvents host;
    const RunResult result = ChannelFiles(p).run(host);

    fuzz::require(fuzz::sameBytes(inputPath, data, size), "the input is unchanged");
    const bool complete = result == RunResult::Completed;
    const fuzz::KwxOutputCheck header = fuzz::checkKwxOutput(headerPath);
    if (complete) {
        fuzz::require(header.exists, "a completed run leaves the header file");
        fuzz::require(header.blocksWellFormed, "the header file holds whole, valid blocks");
        fuzz::require(header.spikeBlocks == 0 && header.otherBlocks == 0,
                      "the header file holds event and continuous blocks only");
        fuzz::require(header.eventCountsMatch, "EventCounts match the blocks of the header file");
        fuzz::require(header.lastTimestamp >= static_cast<double>(header.largestWritten) + 1.0,
                      "LastTimestamp lies past every block");
    }
    const int32_t points = size >= 156 ? loadI32(data + 152) : 0;
    // The channel files on disk, "files-out.kwx001" .. "files-out.kwx128".
    std::array<int32_t, kLastChannelFileChannel + 1> records{};
    for (const std::string& name : fuzz::scratchFilesStartingWith("files-out.kwx")) {
        const std::string number = name.substr(std::strlen("files-out.kwx"));
        if (number == "0") continue;  // the header file
        const int c = std::atoi(number.c_str());
        fuzz::require(
            number.size() == 3 && c >= kFirstChannelFileChannel && c <= kLastChannelFileChannel,
            "only channel files 001 to 128 are made");
        records[static_cast<size_t>(c)] =
            checkChannelFile(fuzz::scratchPath(name), c, points, complete);
        fuzz::removeFile(fuzz::scratchPath(name));
    }
    if (complete) {
        for (int c = 0; c < kCountRows; ++c) {
            int64_t counted = 0;
            for (int u = 0; u < kCountedUnits; ++u) counted += header.header.WaveformCounts[c][u];
            const int32_t expected =
                c <= kLastChannelFileChannel ? records[static_cast<size_t>(c)] : 0;
            // Channel 0 never gets a file; its waveforms are only counted.
            if (c >= kFirstChannelFileChannel) {
                fuzz::require(counted <= expected,
                              "WaveformCounts never exceed the channel's records");
            }
        }
    }
    fuzz::removeFile(headerPath);
    return 0;
}
