#pragma once
// One channel file as it is written: its header, the waveform records as the
// spike blocks come, and each record's list entry stored at its place after
// the last record (the header's RecordCount says how many records there will
// be). The life and the policies are those of every output (output_file.h);
// for a channel file "whole" is its header and the whole records that reached
// the disk: list entries and part of a record are cut off. A kept file stays
// as it is.

#include "channel_file_format.h"
#include "file_writer.h"
#include "output_file.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kwx {

class ChannelFileOutput {
public:
    // Each of up to 128 channel files open at once writes through a buffer this big.
    static constexpr size_t kBufferSize = 64 << 10;
    // List entries kept in memory before they go to their place after the
    // records; a list never has to be held whole.
    static constexpr size_t kListEntriesPerWrite = 512;

    explicit ChannelFileOutput(OnFailure onFailure, Sync sync = Sync::Off)
        : file_(onFailure, sync, kBufferSize) {}
    ~ChannelFileOutput() { abandon(); }
    ChannelFileOutput(const ChannelFileOutput&) = delete;
    ChannelFileOutput& operator=(const ChannelFileOutput&) = delete;

    // Creates (or truncates) the file for reading and writing and writes the
    // header. False when the file cannot be created; write failures throw FileError.
    bool create(const std::string& path, const ChannelFileHeader& header);

    const std::string& path() const { return file_.path(); }
    int channel() const { return channel_; }
    int32_t recordCount() const { return recordCount_; }

    // Appends the record of one spike block with samples and keeps its list
    // entry. A block beyond RecordCount is not written: the file then never
    // has all its records.
    void addWaveform(const KwxBlockHeader& block, const uint8_t* sampleBytes, int32_t sampleCount);
    // Exactly RecordCount records were added.
    bool hasAllRecords() const { return written_ == recordCount_ && !surplus_; }

    // Stores the list entries not yet stored.
    void writeList();
    // From here on the file stays as it is, however the run ends.
    void keep() { file_.keep(); }

    // For reading the records back and rewriting the header.
    FileWriter& file() { return file_.writer(); }

    // Keeps the file and closes it, throwing FileError when its last writes fail.
    void finish();
    // Closes without reporting errors and applies the policy, unless the file
    // is kept; the destructor does this for an output that was not finished.
    void abandon() noexcept;

private:
    void storePendingList();

    OutputFile file_;
    int channel_ = 0;
    int32_t pointsPerWaveform_ = 0;
    int32_t recordCount_ = 0;
    int32_t written_ = 0;   // records written so far
    bool surplus_ = false;  // more waveforms came than RecordCount
    uint64_t listOffset_ = 0;
    int32_t listEntriesStored_ = 0;
    std::vector<uint8_t> pendingList_;
};

}  // namespace kwx
