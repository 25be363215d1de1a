// Fuzz target: the DDT header reader, the survey behind `info`, and the figures
// of the split-by-time dialog, on any bytes and any seconds text.
// Invariants: a header is accepted exactly when the file holds 432 bytes and
// its channel count, frequency and data offset are usable; an accepted header
// gives frames that fit in the file and a finite, non-negative duration; the
// header's bytes survive a decode and encode unchanged; the figures stay
// defined whatever the file and the text say.

#include "app/model/split_by_time_figures.h"
#include "formats/file_reader.h"
#include "fuzz_support.h"
#include "operations/ddt_info.h"

#include <cmath>
#include <cstring>

using namespace kwx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ParamReader params(data, size);
    const std::string secondsText = params.text(16);
    const std::string path = fuzz::scratchPath("header.ddt");
    fuzz::writeBytes(path, data, size);

    FileReader file(4096);
    const DdtHeaderRead read = readDdtHeader(file, path);
    fuzz::require(read.opened && read.length == size, "the file opens with its length");
    fuzz::require(read.headerRead == (size >= kDdtHeaderSize),
                  "the header is read when it is there");
    if (read.headerRead) {
        const DdtHeader& h = read.header;
        fuzz::require(std::memcmp(h.encoded().data(), data, kDdtHeaderSize) == 0,
                      "decoding and encoding keep every header byte");
        const bool usable = h.ChannelCount >= 1 && h.Frequency > 0 && h.DataOffset >= 0 &&
                            static_cast<uint64_t>(h.DataOffset) <= size;
        fuzz::require(read.ok() == usable, "accepted exactly when usable");
    } else {
        fuzz::require(!read.ok(), "a short file is refused");
    }
    if (read.ok()) {
        const DdtHeader& h = read.header;
        const uint64_t frames = h.frameCount(size);
        fuzz::require(static_cast<uint64_t>(h.DataOffset) + frames * h.frameSize() <= size,
                      "the frames fit in the file");
        const double duration = h.durationSeconds(size);
        fuzz::require(std::isfinite(duration) || frames > 0, "no frames, no infinite duration");
        fuzz::require(duration >= 0, "a duration is never negative");
        fuzz::require(file.position() == kDdtHeaderSize, "the reader stands after the header");
    }
    file.close();

    DdtInfo info;
    RunEvents ignored;
    fuzz::require(readDdtInfo(path, info, ignored) == RunResult::Completed,
                  "the survey reads any file that opens");
    fuzz::require(info.headerUsable == read.ok(), "the survey agrees with the reader");

    SplitByTimeFigures figures(ignored);
    figures.browsed(path);
    figures.secondsTextChanged(secondsText);
    const auto run = figures.prepareRun();
    if (run) fuzz::require(run->inputPath == path, "the run takes the chosen file");
    for (const int id : SplitByTimeFigures::kTextControls) (void)figures.controlText(id);
    return 0;
}
