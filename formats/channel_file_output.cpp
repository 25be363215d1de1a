/*
 * Writes a channel file in one pass although its list lies behind records that are still to come.
 * The record count in the header fixes where the list starts, so entries collect in memory and go
 * out in batches, after which writing returns to the records. The order is create(), addWaveform()
 * for each block, writeList(), then finish(). An output that is not finished goes through
 * abandon(), at the latest in the destructor.
 */
#include "channel_file_output.h"

#include "partial_output.h"

#include <algorithm>
#include <array>

namespace kwx {

bool ChannelFileOutput::create(const std::string& path, const ChannelFileHeader& header) {
    if (!file_.create(path, OpenMode::CreateReadWrite)) return false;
    channel_ = header.Channel;
    pointsPerWaveform_ = header.PointsPerWaveform;
    recordCount_ = header.RecordCount;
    // 1000 records of 32 points put the list at 5660 + 1000 * 72 = 77660.
    listOffset_ = kChannelFileHeaderSize + static_cast<uint64_t>(std::max(recordCount_, 0)) *
                                               waveformRecordSize(pointsPerWaveform_);
    pendingList_.reserve(kListEntriesPerWrite * kWaveformListEntrySize);
    const auto bytes = header.encoded();
    file().write(bytes.data(), bytes.size());
    return true;
}

void ChannelFileOutput::addWaveform(const KwxBlockHeader& block, const uint8_t* sampleBytes,
                                    int32_t sampleCount) {
    // More waveforms than counted would run into the list.
    if (written_ >= recordCount_) {
        // Remembered because written_ still equals recordCount_ here, and hasAllRecords() must
        // nevertheless turn false.
        surplus_ = true;
        return;
    }
    std::array<uint8_t, kWaveformRecordHeadSize + 2 * kMaxBlockSamples> record;
    encodeWaveformRecord(block, sampleBytes, sampleCount, pointsPerWaveform_, record.data());
    file().write(record.data(), waveformRecordSize(pointsPerWaveform_));

    uint8_t entry[kWaveformListEntrySize];
    encodeWaveformListEntry(block, entry);
    pendingList_.insert(pendingList_.end(), entry, entry + sizeof entry);
    ++written_;
    if (pendingList_.size() >= kListEntriesPerWrite * kWaveformListEntrySize) storePendingList();
}

// Needed after the last waveform: finish() does not store the entries still pending, which can be
// up to 511.
void ChannelFileOutput::writeList() { storePendingList(); }

void ChannelFileOutput::storePendingList() {
    if (pendingList_.empty()) return;
    FileWriter& writer = file();
    // The next record belongs here; without the seek back it would land behind the list entries
    // just written.
    const uint64_t resumeAt = writer.position();
    writer.seek(listOffset_ + static_cast<uint64_t>(listEntriesStored_) * kWaveformListEntrySize);
    writer.write(pendingList_.data(), pendingList_.size());
    writer.seek(resumeAt);
    // Moves the next batch behind this one: after 512 entries it starts 8192 bytes into the list.
    listEntriesStored_ += static_cast<int32_t>(pendingList_.size() / kWaveformListEntrySize);
    pendingList_.clear();
}

void ChannelFileOutput::finish() {
    // Kept before closing, so a failure of the last writes does not bring the failure policy down
    // on the file.
    file_.keep();
    file_.finish();
}

void ChannelFileOutput::abandon() noexcept {
    const uint64_t recordSize = waveformRecordSize(pointsPerWaveform_);
    const auto records = static_cast<uint64_t>(written_);
    file_.abandon([recordSize, records](const std::string& path) {
        return wholeRecordsLength(path, recordSize, records);
    });
}

}  // namespace kwx
