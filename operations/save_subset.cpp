#include "operations/save_subset.h"

#include "formats/block_checks.h"
#include "formats/block_reader.h"
#include "formats/kwx_block.h"
#include "formats/file_error.h"
#include "formats/file_reader.h"
#include "formats/file_writer.h"
#include "formats/kwx_format.h"
#include "formats/text_format.h"
#include "formats/tick_arithmetic.h"
#include "formats/written_blocks_recount.h"
#include "operations/output_guard.h"
#include "operations/progress_reporter.h"

#include <filesystem>

namespace kwx {
namespace {

constexpr const char* kCannotOpenSource = "Cannot open original data file '%s'";
constexpr const char* kCannotOpenDestination = "Cannot open subset data file '%s'";
constexpr const char* kFileErrorWhileCopying = "Error reading file %s";
constexpr double kBytesPerMb = 1048576.0;

}  // namespace

RunResult SaveSubset::run(RunEvents& host) {
    return reportRun(host, [&] { return runSteps(host); });
}

RunResult SaveSubset::runSteps(RunEvents& host) {
    const SaveSubsetParams& p = params_;

    FileReader source;
    if (!source.open(p.sourcePath)) {
        host.message(formatText(kCannotOpenSource, p.sourcePath.c_str()));
        return RunResult::Failed;
    }
    const uint64_t sourceLength = source.length();
    // Refused before anything is created, however the destination spells the source.
    if (OutputGuard({p.sourcePath}).inputNamedBy(p.destinationPath)) {
        host.message(formatText(kCannotOpenDestination, p.destinationPath.c_str()));
        return RunResult::Failed;
    }
    FileWriter destination;
    // Read-write, so that after a failed write the blocks on disk can be recounted.
    if (!destination.create(p.destinationPath, OpenMode::CreateReadWrite)) {
        host.message(formatText(kCannotOpenDestination, p.destinationPath.c_str()));
        return RunResult::Failed;
    }

    host.progressRange(0, kProgressRange);
    host.progress(0);

    // A destination whose header cannot be made to match its blocks is not kept.
    const auto discardDestination = [&] {
        destination.abandon();
        std::error_code ignored;
        std::filesystem::remove(p.destinationPath, ignored);
    };

    KwxFileHeader header;
    try {
        readFileHeader(source, header);  // a short source is read as far as it goes
        header.resetCounts();
        writeFileHeader(destination, header);
    } catch (const FileError& error) {
        host.message(error.what());
        discardDestination();
        return RunResult::Failed;
    }

    const bool timeRange = p.mode == SubsetMode::TimeRange;
    int64_t rangeStart = 0;
    int64_t rangeEnd = 0;
    int64_t shift = 0;
    if (timeRange) {
        rangeStart = secondsToTicks(header.TickRate, p.rangeStartSeconds);
        rangeEnd = secondsToTicks(header.TickRate, p.rangeEndSeconds);
        if (p.shiftTimestamps) shift = rangeStart;
    }
    const int64_t stopAfter = saturatingAdd(rangeEnd, kStopMarginTicks);

    host.reached(RunPoint::CopyingBegins);

    RunResult result = RunResult::Completed;
    bool destinationWriteFailed = false;
    LargestTimestamp largest;
    ProgressReporter progress(host, kProgressRange);
    const uint64_t destinationFirstBlock = kFileHeaderSize + channelSectionsSize(header);
    try {
        const uint64_t firstBlock = copyChannelHeaderSections(source, destination, header);
        BlockReader reader(source, firstBlock, sourceLength);
        KwxBlock block;
        while (true) {
            const BlockRead read = reader.next(block);
            if (read == BlockRead::BadSize) {
                host.message(reader.failureMessage());
                result = RunResult::Failed;
                break;
            }
            if (read != BlockRead::Block) break;  // the end, or a block cut short by it

            const int64_t t = block.header.timestamp();
            if (timeRange) {
                if (t > stopAfter) break;
                if (t < rangeStart || t > rangeEnd) continue;
            } else if (static_cast<double>(reader.position()) / kBytesPerMb >
                       static_cast<double>(p.sizeLimitMb)) {
                break;
            }

            if (auto message = checkBlock(block.header, UnsortedUnit::RewriteToZero,
                                          reader.position())) {
                host.message(*message);
                result = RunResult::Failed;
                break;
            }
            const int64_t shifted = wrappingSubtract(t, shift);
            largest.see(shifted);
            block.header.setTimestamp40(shifted);
            countBlock(header, block.header, block.sampleCount);
            writeBlock(destination, block);

            // The dialog has no Cancel; a command-line user can still stop with Ctrl-C,
            // and the destination is finished like at a normal end.
            if (progress.update(static_cast<double>(reader.position()),
                                static_cast<double>(sourceLength)) &&
                host.cancelRequested()) {
                result = RunResult::Cancelled;
                break;
            }
        }
        // Every block reaches the disk here, where a failure is still a copying failure.
        destination.flush();
    } catch (const FileError& error) {
        host.message(formatText(kFileErrorWhileCopying, p.sourcePath.c_str()));
        destinationWriteFailed = error.path() == destination.path();
        result = RunResult::Failed;
    }

    source.close();
    try {
        // After a failed write, part of what was counted never reached the disk.
        if (destinationWriteFailed) {
            if (destination.length() < destinationFirstBlock) {
                discardDestination();  // not even the channel headers are all there
            } else {
                largest = recountWrittenBlocks(destination, header, destinationFirstBlock);
            }
        }
        if (destination.isOpen()) finaliseOutput(destination, header, largest);
    } catch (const FileError& error) {
        discardDestination();
        host.message(error.what());
        result = RunResult::Failed;
    }
    host.progress(0);
    host.reached(RunPoint::CopyingEnds);
    return result;
}

}  // namespace kwx
