#include "file_kind.h"

#include "byte_order.h"
#include "channel_file_format.h"
#include "ddt_format.h"
#include "file_reader.h"
#include "kwx_format.h"

#include <cmath>
#include <vector>

namespace kwx {
namespace {

bool channelFile(const uint8_t* bytes, size_t count, uint64_t length) {
    if (count < kChannelFileHeaderSize) return false;
    const ChannelFileHeader h = ChannelFileHeader::decode(bytes);
    if (h.FormatTag != kChannelFileFormatTag || h.Channel < kFirstChannelFileChannel ||
        h.Channel > kLastChannelFileChannel || h.RecordCount < 0 || h.PointsPerWaveform < 1 ||
        h.PointsPerWaveform > kMaxBlockSamples) {
        return false;
    }
    // Every record is there (the list after them may be missing: a cancelled run).
    const uint64_t records =
        static_cast<uint64_t>(h.RecordCount) * waveformRecordSize(h.PointsPerWaveform);
    return kChannelFileHeaderSize + records <= length;
}

bool ddtFile(const uint8_t* bytes, size_t count, uint64_t length) {
    if (count < kDdtHeaderSize) return false;
    const DdtHeader h = DdtHeader::decode(bytes);
    // Versions are small numbers (the program writes 102); a KWX file begins
    // with other fields, a channel file with a path.
    return h.Version >= 1 && h.Version <= 1000 &&
           h.DataOffset >= static_cast<int32_t>(kDdtHeaderSize) &&
           static_cast<uint64_t>(h.DataOffset) <= length && h.ChannelCount >= 1 &&
           h.ChannelCount <= 65535 && std::isfinite(h.Frequency) && h.Frequency >= 1e-6 &&
           h.Frequency <= 1e9;
}

// Section counts a KWX writer can produce; the tick rate is left to the
// checks of whoever reads the file, which name a wrong one.
bool kwxCounts(const KwxFileHeader& h) {
    return h.SpikeChannelCount >= 0 && h.SpikeChannelCount <= kMaxSpikeChannel + 1 &&
           h.EventChannelCount >= 0 && h.EventChannelCount <= kMaxEventChannel + 1 &&
           h.SlowChannelCount >= 0 && h.SlowChannelCount <= kMaxSlowChannel + 1 &&
           h.PointsPerWaveform >= 0 && h.PointsPerWaveform <= kMaxBlockSamples;
}

}  // namespace

FileKind sniffFileKind(const uint8_t* bytes, size_t count, uint64_t length) {
    if (channelFile(bytes, count, length)) return FileKind::ChannelFile;
    if (ddtFile(bytes, count, length)) return FileKind::Ddt;
    if (count < kFileHeaderSize) return FileKind::Unknown;
    const KwxFileHeader header = KwxFileHeader::decode(bytes);
    if (!kwxCounts(header)) return FileKind::Unknown;
    return header.dataOffset() <= length ? FileKind::KwxLayout : FileKind::KwxCutShort;
}

FileKind sniffFileKind(FileReader& file) {
    std::vector<uint8_t> probe(kFileKindProbeSize);
    file.seek(0);
    const size_t got = file.read(probe.data(), probe.size());
    file.seek(0);
    return sniffFileKind(probe.data(), got, file.length());
}

std::string fileKindName(FileKind kind) {
    switch (kind) {
        case FileKind::KwxLayout: return "a KWX recording";
        case FileKind::KwxCutShort: return "a KWX recording cut short inside its headers";
        case FileKind::Ddt: return "a DDT file";
        case FileKind::ChannelFile: return "a per-channel waveform file";
        case FileKind::Unknown: break;
    }
    return "none of the files this program reads";
}

}  // namespace kwx
