#include "channel_file_output.h"
#include "platform/system_path.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

namespace kwx {

ChannelFileOutput::~ChannelFileOutput() { release(); }

bool ChannelFileOutput::create(const std::string& path, const ChannelFileHeader& header) {
    if (!file_.create(path, OpenMode::CreateReadWrite)) return false;
    path_ = path;
    created_ = true;
    channel_ = header.Channel;
    pointsPerWaveform_ = header.PointsPerWaveform;
    recordCount_ = header.RecordCount;
    listOffset_ = kChannelFileHeaderSize +
                  static_cast<uint64_t>(std::max(recordCount_, 0)) * waveformRecordSize(pointsPerWaveform_);
    pendingList_.reserve(kListEntriesPerWrite * kWaveformListEntrySize);
    const auto bytes = header.encoded();
    file_.write(bytes.data(), bytes.size());
    return true;
}

void ChannelFileOutput::addWaveform(const KwxBlockHeader& block, const uint8_t* sampleBytes,
                                    int32_t sampleCount) {
    // More waveforms than counted would run into the list.
    if (written_ >= recordCount_) {
        surplus_ = true;
        return;
    }
    std::array<uint8_t, kWaveformRecordHeadSize + 2 * kMaxBlockSamples> record;
    encodeWaveformRecord(block, sampleBytes, sampleCount, pointsPerWaveform_, record.data());
    file_.write(record.data(), waveformRecordSize(pointsPerWaveform_));

    uint8_t entry[kWaveformListEntrySize];
    encodeWaveformListEntry(block, entry);
    pendingList_.insert(pendingList_.end(), entry, entry + sizeof entry);
    ++written_;
    if (pendingList_.size() >= kListEntriesPerWrite * kWaveformListEntrySize) storePendingList();
}

void ChannelFileOutput::writeList() { storePendingList(); }

void ChannelFileOutput::storePendingList() {
    if (pendingList_.empty()) return;
    const uint64_t resumeAt = file_.position();
    file_.seek(listOffset_ + static_cast<uint64_t>(listEntriesStored_) * kWaveformListEntrySize);
    file_.write(pendingList_.data(), pendingList_.size());
    file_.seek(resumeAt);
    listEntriesStored_ += static_cast<int32_t>(pendingList_.size() / kWaveformListEntrySize);
    pendingList_.clear();
}

void ChannelFileOutput::close() {
    if (created_ && kept_) file_.close();  // a failure here is the caller's to report
    release();
}

void ChannelFileOutput::release() {
    if (!created_) return;
    created_ = false;
    file_.abandon();
    if (!kept_) cutBack();
}

void ChannelFileOutput::cutBack() {
    std::error_code error;
    const uint64_t onDisk = std::filesystem::file_size(systemPath(path_), error);
    if (error) return;
    if (onDisk < kChannelFileHeaderSize) {
        std::filesystem::remove(systemPath(path_), error);
        return;
    }
    const uint64_t recordSize = waveformRecordSize(pointsPerWaveform_);
    const uint64_t records = std::min<uint64_t>((onDisk - kChannelFileHeaderSize) / recordSize,
                                                static_cast<uint64_t>(written_));
    const uint64_t whole = kChannelFileHeaderSize + records * recordSize;
    if (whole < onDisk) std::filesystem::resize_file(systemPath(path_), whole, error);
}

}  // namespace kwx
