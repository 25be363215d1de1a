// Reading recordings and DDT files into numpy arrays.

#include "formats/ddt_format.h"
#include "formats/file_error.h"
#include "formats/file_reader.h"
#include "formats/kwx_format.h"
#include "python/src/bindings.h"
#include "python/src/read_failure.h"
#include "python/src/record_reads.h"
#include "python/src/recording_walk.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <optional>
#include <string>
#include <vector>

namespace py = pybind11;

namespace kwx::python {
namespace {

// Turns a fixed-size header field into a string that ends at its first NUL. A field filled to its
// last byte has no NUL: find then gives npos and substr keeps the whole field. A field holding
// "ab", a NUL and leftover bytes gives "ab".
template <size_t N>
std::string textOf(const std::array<char, N>& field) {
    std::string text(field.data(), field.size());
    return text.substr(0, text.find('\0'));
}

// The headers under the names `kwxutil-cli info --json` gives them.
py::dict recordingHeaders(const std::string& path) {
    RecordingHeaders read;
    {
        // Only C++ work runs in this scope. An exception leaving it takes the GIL back first,
        // through the destructor of `unlocked`, so Python objects may be made again after the
        // brace but not before.
        py::gil_scoped_release unlocked;
        FileReader file(64 * 1024);
        read = readRecordingHeaders(file, path);
    }
    const KwxFileHeader& h = read.header;
    py::dict header;
    // Decoded through bytes with "replace", because a header may hold text that is not UTF-8.
    // Handing the std::string over directly would raise UnicodeDecodeError and make the other
    // headers unreadable too.
    header["Comment"] = py::bytes(textOf(h.Comment)).attr("decode")("utf-8", "replace");
    header["TickRate"] = h.TickRate;
    header["SpikeChannelCount"] = h.SpikeChannelCount;
    header["EventChannelCount"] = h.EventChannelCount;
    header["SlowChannelCount"] = h.SlowChannelCount;
    header["PointsPerWaveform"] = h.PointsPerWaveform;
    header["Date"] = py::make_tuple(h.Year, h.Month, h.Day);
    header["Time"] = py::make_tuple(h.Hour, h.Minute, h.Second);
    header["EventWaveformMode"] = h.EventWaveformMode;
    header["WaveformRate"] = h.WaveformRate;
    header["LastTimestamp"] = h.LastTimestamp;
    header["SlowSampleBits"] = h.SlowSampleBits;
    py::list events;
    for (const auto& e : read.eventChannels) {
        py::dict channel;
        channel["name"] = py::bytes(e.name()).attr("decode")("utf-8", "replace");
        channel["channel"] = e.Channel;
        events.append(channel);
    }
    py::list slow;
    for (const auto& s : read.slowChannels) {
        py::dict channel;
        channel["DigitizingFrequency"] = s.DigitizingFrequency;
        channel["Gain"] = s.Gain;
        channel["Enabled"] = s.Enabled;
        channel["PreAmpGain"] = s.PreAmpGain;
        slow.append(channel);
    }
    py::dict result;
    result["length"] = read.fileLength;
    result["header"] = header;
    result["eventChannels"] = events;
    result["slowChannels"] = slow;
    return result;
}

// Walks the whole recording, since the largest timestamp is known only after the last block; the
// time taken grows with the file.
py::object timestampSpan(const std::string& path) {
    TimestampSpan span;
    {
        py::gil_scoped_release unlocked;
        span = readTimestampSpan(path);
    }
    // Without blocks the span is not a real one, and a pair of zeros would look like a block at
    // tick 0, so the caller gets None.
    if (!span.hasBlocks) return py::none();
    return py::make_tuple(span.first, span.last);
}

// None and an empty list differ: None gives the default NumberSet, which takes every number, while
// an empty list gives a set that takes none.
NumberSet numbersOf(const std::optional<std::vector<int>>& listed) {
    return listed ? NumberSet(*listed) : NumberSet();
}

// numpy shapes are signed, and a braced shape list refuses the narrowing from size_t without this
// cast.
auto ssize(size_t n) { return static_cast<py::ssize_t>(n); }

py::tuple spikes(const std::string& path, const std::optional<std::vector<int>>& channels,
                 const std::optional<std::vector<int>>& units, std::optional<int64_t> start,
                 std::optional<int64_t> stop, bool waveforms) {
    SpikeArrays out;
    {
        // The arguments were converted to C++ values before the call, so the walk touches no
        // Python object and can run without the GIL.
        py::gil_scoped_release unlocked;
        readSpikes(path, numbersOf(channels), numbersOf(units), TickRange{start, stop}, waveforms,
                   out);
    }
    // Each spike pushes one timestamp, one channel and one unit, so one count shapes all the
    // arrays. It is read before any array is handed to numpy.
    const size_t n = out.timestamps.size();
    py::object rows = py::none();
    // Rows lie one after another, each out.width samples long. A selection without spikes leaves
    // the width at 0 and gives an array of shape (0, 0), not None; None means that no waveforms
    // were asked for.
    if (waveforms) rows = out.waveforms.toNumpy({ssize(n), ssize(out.width)});
    return py::make_tuple(out.timestamps.toNumpy({ssize(n)}), out.channels.toNumpy({ssize(n)}),
                          out.units.toNumpy({ssize(n)}), rows);
}

py::tuple events(const std::string& path, const std::optional<std::vector<int>>& channels,
                 std::optional<int64_t> start, std::optional<int64_t> stop) {
    EventArrays out;
    {
        py::gil_scoped_release unlocked;
        readEvents(path, numbersOf(channels), TickRange{start, stop}, out);
    }
    // An event adds one entry to both arrays, so the timestamp count serves for the channels as
    // well.
    const size_t n = out.timestamps.size();
    return py::make_tuple(out.timestamps.toNumpy({ssize(n)}), out.channels.toNumpy({ssize(n)}));
}

py::tuple continuous(const std::string& path, int channel, std::optional<int64_t> start,
                     std::optional<int64_t> stop) {
    ContinuousArrays out;
    {
        py::gil_scoped_release unlocked;
        readContinuous(path, channel, TickRange{start, stop}, out);
    }
    // Fragments are kept flat, three numbers for each, so 6 stored values become an array of shape
    // (2, 3).
    const size_t fragments = out.fragments.size() / 3;
    return py::make_tuple(out.samples.toNumpy({ssize(out.samples.size())}),
                          out.fragments.toNumpy({ssize(fragments), 3}));
}

// The DDT header under the names of `info --json`, with where the frames are.
py::dict ddtHeader(const std::string& path) {
    DdtHeaderRead read;
    {
        py::gil_scoped_release unlocked;
        FileReader file(4096);
        try {
            // Failure comes in two ways: a FileError thrown while reading, or a result whose ok()
            // is false. Both must end as ReadFailure, the one type the registered translator turns
            // into ReadError.
            read = readDdtHeader(file, path, /*sharedOpen=*/true);
        } catch (const FileError& error) {
            throw ReadFailure(error.what());
        }
    }
    if (!read.ok()) {
        // The opening message names the file already.
        if (!read.opened) throw ReadFailure(read.message);
        // This message tells the problem alone, so the path is put in front of it.
        throw readFailureIn(path, read.message);
    }
    const DdtHeader& h = read.header;
    py::dict header;
    header["Version"] = h.Version;
    header["DataOffset"] = h.DataOffset;
    header["Frequency"] = h.Frequency;
    header["ChannelCount"] = h.ChannelCount;
    header["Date"] = py::make_tuple(h.Year, h.Month, h.Day);
    header["Time"] = py::make_tuple(h.Hour, h.Minute, h.Second);
    header["PreAmpGain"] = h.PreAmpGain;
    header["Comment"] = py::bytes(textOf(h.Comment)).attr("decode")("utf-8", "replace");
    header["BitsPerSample"] = h.BitsPerSample;
    // Copies the whole gain table as ints, including entries beyond ChannelCount; a caller has to
    // cut it to the channels in use.
    header["ChannelGains"] = std::vector<int>(h.ChannelGains.begin(), h.ChannelGains.end());
    py::dict result;
    result["length"] = read.length;
    result["header"] = header;
    result["frameCount"] = h.frameCount(read.length);
    result["durationSeconds"] = h.durationSeconds(read.length);
    // Bytes after the last whole frame are reported, not treated as an error. With DataOffset 432,
    // frames of 4 bytes and a length of 1010, 144 frames take 576 bytes and 2 trail. The
    // subtraction is unsigned, so it relies on the offset and the frames fitting in the length.
    const uint64_t frameBytes = h.frameCount(read.length) * h.frameSize();
    result["trailingBytes"] = read.length - static_cast<uint64_t>(h.DataOffset) - frameBytes;
    return result;
}

}  // namespace

// Adds the readers to the module, with the exception translator registered first so that their
// ReadFailure reaches Python as ReadError. No argument has a default here: a Python caller passes
// each one, with None where a selection or a tick limit is to be left open.
void bindReading(py::module_& module) {
    registerReadFailures(module);
    module.def("read_recording_headers", &recordingHeaders, py::arg("path"),
               "The file, channel and slow channel headers of a KWX recording.");
    module.def("read_timestamp_span", &timestampSpan, py::arg("path"),
               "(first, largest) block timestamp in ticks, or None without blocks.");
    module.def("read_spikes", &spikes, py::arg("path"), py::arg("channels"), py::arg("units"),
               py::arg("start"), py::arg("stop"), py::arg("waveforms"),
               "(timestamps, channels, units, waveforms or None) of the spike blocks taken.");
    module.def("read_events", &events, py::arg("path"), py::arg("channels"), py::arg("start"),
               py::arg("stop"), "(timestamps, channels) of the event blocks taken.");
    module.def("read_continuous", &continuous, py::arg("path"), py::arg("channel"),
               py::arg("start"), py::arg("stop"),
               "(samples, fragments x (start tick, first index, count)) of one slow channel.");
    module.def("read_ddt_header", &ddtHeader, py::arg("path"),
               "The header of a DDT file and the frames it holds.");
    module.def(
        "seconds_to_ticks",
        [](int32_t tickRate, double seconds) { return secondsToTicks(tickRate, seconds); },
        py::arg("tick_rate"), py::arg("seconds"),
        "TickRate x seconds, truncated toward zero and clamped to int64, as the program's "
        "functions take times.");
}

}  // namespace kwx::python
