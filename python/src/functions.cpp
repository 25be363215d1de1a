// The program's functions, run from Python on paths. Each takes the values of
// the kwxutil-cli subcommand of the same run (python/kwxutil/_functions.py
// gives them their keyword names, defaults and documentation), refuses what
// the command line refuses with the same text, runs without the GIL, and
// returns the paths it wrote.

#include "faces/channel_arguments.h"
#include "faces/ddt_input_facts.h"
#include "faces/info_document.h"
#include "faces/run_argument_checks.h"
#include "formats/platform/system_path.h"
#include "operations/channel_files.h"
#include "operations/channel_subset.h"
#include "operations/ddt_output_names.h"
#include "operations/extract_cont_to_ddt.h"
#include "operations/merge_file_list.h"
#include "operations/merge_files.h"
#include "operations/save_subset.h"
#include "operations/split_ddt_by_channel.h"
#include "operations/split_ddt_by_time.h"
#include "operations/unmerge_files.h"
#include "python/src/bindings.h"
#include "python/src/python_run_events.h"

#include <pybind11/stl.h>

#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace py = pybind11;

namespace kwx::python {
namespace {

using Paths = std::vector<std::string>;

// Uses the error_code overload, so a missing or unreachable path gives false rather than an
// exception; a directory also gives false, since the test is for a regular file.
bool exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(pathFromUtf8(path), error);
}

// Filters names by what is on disk now and keeps their order. Callers use it after a completed
// run, when the parameters tell which names are possible but not which of them exist.
Paths existing(const Paths& candidates) {
    Paths written;
    for (const std::string& path : candidates) {
        if (exists(path)) written.push_back(path);
    }
    return written;
}

Sync syncOf(bool sync) { return sync ? Sync::On : Sync::Off; }

// Runs `run(events)` without the GIL, then raises what ended it, if anything.
template <class Run>
void runReported(const py::object& progress, Run&& run) {
    // Built while the GIL is still held, because copying the progress object changes its Python
    // reference count.
    PythonRunEvents events(progress);
    RunResult result = RunResult::Failed;
    {
        // The inner scope ends the release before finish() is called, also when run throws. While
        // it lasts, the events object takes the GIL back by itself for each progress call and
        // signal poll.
        py::gil_scoped_release release;
        result = run(events);
    }
    // Needs the GIL, since it issues warnings and raises Python exceptions. It returns normally
    // only for a Completed run with no Python error kept, so whatever a caller does after
    // runReported, such as listing outputs, happens after success only. A notice that Python's
    // warning filters turn into an error raises here too, even though the run completed.
    events.finish(result);
}

// An empty problem means the arguments passed. Otherwise refuse() throws, so the lines after a
// refuseIf can rely on the check having succeeded.
void refuseIf(const ArgumentProblem& problem) {
    if (problem) PythonRunEvents::refuse(*problem);
}

// The base of the numbered outputs as --base gives it: none given, the
// input's folder and name; an empty one, none (the input path followed by 0).
std::optional<std::string> baseFor(const std::string& input,
                                   const std::optional<std::string>& base) {
    return typedBaseName(base ? *base : namesFromInput(input).baseOutputName);
}

// The presence of firstMb picks the mode. With it set, from and zeroTimestamps are not copied into
// the parameters, and of the range arguments only whether `to` was given reaches the check.
Paths saveSubset(const std::string& source, const std::string& output,
                 std::optional<int32_t> firstMb, std::optional<double> from,
                 std::optional<double> to, bool zeroTimestamps, bool sync,
                 const py::object& progress) {
    SaveSubsetParams params;
    params.sourcePath = source;
    params.destinationPath = output;
    params.sync = syncOf(sync);
    if (firstMb) {
        params.mode = SubsetMode::FirstMegabytes;
        params.sizeLimitMb = *firstMb;
    } else {
        params.mode = SubsetMode::TimeRange;
        if (from) params.rangeStartSeconds = *from;
        // From alone: every block from the start to the end of the file.
        params.rangeEndSeconds = to ? *to : std::numeric_limits<double>::max();
        params.shiftTimestamps = zeroTimestamps;
    }
    // Whether `to` was given is passed separately because the parameters no longer show it: a
    // missing end has already become the largest double.
    refuseIf(checkSubsetArguments(params, to.has_value()));
    // Capturing by reference is fine here and in the other functions, since runReported calls the
    // lambda before it returns and keeps no copy.
    runReported(progress, [&](RunEvents& events) { return SaveSubset(params).run(events); });
    return {output};
}

Paths merge(const Paths& inputs, const std::string& output, int32_t gap, bool noMarkers, bool sort,
            bool sync, const py::object& progress) {
    MergeFilesParams params;
    params.inputPaths = inputs;
    params.outputPath = output;
    params.gapSeconds = gap;
    params.addFileMarkers = !noMarkers;
    params.sync = syncOf(sync);
    // Without sort the files are merged in the order the caller listed them.
    if (sort) {
        MergeFileList list = buildMergeFileList(params.inputPaths, true);
        // A file the sort could not examine still goes in, last, so the merge
        // names it instead of silently leaving it out.
        params.inputPaths = list.paths();
        // For inputs c, x, a where x cannot be examined and a sorts before c, the merge receives
        // a, c, x.
        params.inputPaths.insert(params.inputPaths.end(), list.leftOut.begin(), list.leftOut.end());
    }
    runReported(progress, [&](RunEvents& events) { return MergeFiles(params).run(events); });
    return {output};
}

Paths channelSubset(const std::string& source, const std::string& output,
                    std::optional<std::string> channels, std::optional<std::string> channelList,
                    std::optional<double> start, std::optional<int32_t> startEvent,
                    std::optional<double> end, std::optional<int32_t> endEvent, bool noAnalog,
                    bool sync, const py::object& progress) {
    ChannelSubsetParams params;
    params.inputPath = source;
    params.outputPath = output;
    params.sync = syncOf(sync);
    // Without channels or a list every spike channel the range allows is kept.
    params.fromChannel = 1;
    // The bounds 1 to 128 stand only when no channel range is given; parseChannelRange receives
    // both fields to replace them.
    params.toChannel = 128;
    if (channels) {
        refuseIf(parseChannelRange("--channels", *channels, params.fromChannel, params.toChannel));
    }
    if (channelList) {
        refuseIf(expandChannelList("--channel-list", *channelList, params.channelListText));
    }
    // A list wins over a range when both are given, yet the range has been parsed by then, so a
    // malformed one is still refused.
    params.channels = channelList ? ChannelChoice::List : ChannelChoice::Range;
    if (start) params.startSeconds = *start;
    // An event wins over a time for the start; the time is stored all the same, so the check below
    // sees both values.
    params.start = startEvent ? StretchStart::AtEvent : StretchStart::AtTime;
    if (startEvent) params.startEventChannel = *startEvent;
    // Tested in order: event, then time, then end of file. The tests ask whether a value was
    // given, not what it is, so an end of 0.0 still means AtTime, and an end of 60 together with
    // endEvent 3 means AtEvent.
    params.end = endEvent ? StretchEnd::AtEvent : end ? StretchEnd::AtTime : StretchEnd::AtFileEnd;
    if (end) params.endSeconds = *end;
    if (endEvent) params.endEventChannel = *endEvent;
    params.saveAnalog = !noAnalog;
    // Has to come after every field is filled in, as it judges the parameters as a whole, and
    // before the run starts.
    refuseIf(checkChannelSubsetArguments(params));
    runReported(progress, [&](RunEvents& events) { return ChannelSubset(params).run(events); });
    return {output};
}

Paths channelFiles(const std::string& source, const std::optional<std::string>& header, bool noPca,
                   int32_t pcaLimit, bool sync, const py::object& progress) {
    ChannelFilesParams params;
    params.inputPath = source;
    params.headerPath = header.value_or("");
    params.pcaEnabled = !noPca;
    params.pcaWaveformLimit = pcaLimit;
    params.sync = syncOf(sync);
    runReported(progress, [&](RunEvents& events) { return ChannelFiles(params).run(events); });
    // The candidate names come from the same parameters the run was given; those without a file on
    // disk are dropped.
    return existing(channelFilesOutputNames(params));
}

Paths extractDdt(const std::string& source, const std::string& output,
                 const std::optional<std::string>& stripped, bool sync,
                 const py::object& progress) {
    ExtractContToDdtParams params;
    params.inputPath = source;
    params.ddtOutputPath = output;
    params.strippedOutputPath = stripped;
    params.sync = syncOf(sync);
    runReported(progress, [&](RunEvents& events) { return ExtractContToDdt(params).run(events); });
    // The extracted file always comes first in the result; the stripped one follows only if its
    // path was asked for.
    Paths written{output};
    if (stripped) written.push_back(*stripped);
    return written;
}

void refuseEmptyInput(const std::string& input) {
    // Nothing to derive the output names from, as on the command line.
    if (input.empty()) PythonRunEvents::refuse("empty path");
}

Paths splitDdtByChannel(const std::string& source, const std::optional<std::string>& base,
                        bool sync, const py::object& progress) {
    // Comes before baseFor, which would otherwise try to derive names from an empty path.
    refuseEmptyInput(source);
    SplitDdtByChannelParams params;
    params.inputPath = source;
    params.baseOutputName = baseFor(source, base);
    params.sync = syncOf(sync);
    runReported(progress, [&](RunEvents& events) { return SplitDdtByChannel(params).run(events); });
    const std::string runBase = baseNameForRun(source, params.baseOutputName);
    Paths outputs;
    // Channels are numbered from 1 and their count is read from the input itself, so a file with 4
    // channels gives four candidate names, which are then checked on disk.
    for (int32_t c = 1; c <= readDdtInput(source).channels; ++c) {
        outputs.push_back(channelDdtName(runBase, c));
    }
    return existing(outputs);
}

Paths splitDdtByTime(const std::string& source, double seconds,
                     const std::optional<std::string>& base, bool sync,
                     const py::object& progress) {
    refuseEmptyInput(source);
    refuseIf(checkSplitSeconds(seconds));
    SplitDdtByTimeParams params;
    params.inputPath = source;
    params.baseOutputName = baseFor(source, base);
    params.sync = syncOf(sync);
    // Set inside the lambda and read after the run, to carry the number of files out of the split
    // object, which lives only as long as the lambda.
    int64_t created = 0;
    runReported(progress, [&](RunEvents& events) {
        // Done inside the run rather than before it, so that it has the events to report to. When
        // it yields no value the run counts as Failed, and finish() raises with the messages
        // collected.
        const std::optional<float> runSeconds = splitSecondsForRun(source, seconds, events);
        if (!runSeconds) return RunResult::Failed;
        params.secondsPerFile = *runSeconds;
        // A named object, unlike the temporaries of the other functions, because it is asked for
        // its file count once run() has returned.
        SplitDdtByTime split(params);
        const RunResult result = split.run(events);
        created = split.filesCreated();
        return result;
    });
    const std::string runBase = baseNameForRun(source, params.baseOutputName);
    Paths written;
    // The names follow from the count alone, without looking at the disk: 3 files created give the
    // names for 1, 2 and 3.
    for (int64_t n = 1; n <= created; ++n) written.push_back(intervalDdtName(runBase, n));
    return written;
}

Paths unmerge(const std::string& merged, const std::optional<std::string>& base, bool sync,
              const py::object& progress) {
    refuseEmptyInput(merged);
    UnmergeFilesParams params;
    params.inputPath = merged;
    params.baseOutputName = baseFor(merged, base);
    params.sync = syncOf(sync);
    // If this fails or is cancelled it raises, so sessions finished before that stay on disk but
    // their paths are not returned.
    runReported(progress, [&](RunEvents& events) { return UnmergeFiles(params).run(events); });
    // The sessions are numbered from 001 and each is written whole.
    const std::string runBase = baseNameForRun(merged, params.baseOutputName);
    Paths written;
    // UnmergeFiles offers no count of its outputs, so the names are probed in turn up to 999,
    // stopping at the first gap: with 001 and 002 present and 003 absent, two paths are returned.
    for (int n = 1; n <= 999 && exists(UnmergeFiles::outputName(runBase, n)); ++n) {
        written.push_back(UnmergeFiles::outputName(runBase, n));
    }
    return written;
}

// The text `info --json` prints; a file that cannot be described raises
// ReadError with the reason.
std::string infoJson(const std::string& path, bool ddt) {
    // Declared outside the scope below so that the result outlives the GIL release; the refusal is
    // turned into a Python error only once the GIL is held again.
    InfoDocument document;
    {
        py::gil_scoped_release release;
        document = infoDocument(path, ddt);
    }
    if (document.refused) {
        PyErr_SetObject(py::module_::import("kwxutil._errors").attr("ReadError").ptr(),
                        py::str(document.refusal).ptr());
        // Picks up the error set just above and carries it through C++ to pybind11, which hands it
        // to Python as the ReadError.
        throw py::error_already_set();
    }
    return document.json.dump(2);
}

}  // namespace

void bindFunctions(py::module_& module) {
    using py::arg;
    // Shared by the run functions below, where sync and progress come last. Apart from ddt of
    // info_json these are the only defaults, so every other argument must be passed, with None for
    // an optional that is not given.
    const auto progress = arg("progress") = py::none();
    const auto sync = arg("sync") = false;
    // pybind11 matches these names to the C++ parameters by position, so their order must follow
    // the signature. The underscore in from_ is needed because from is a Python keyword.
    module.def("save_subset", &saveSubset, arg("src"), arg("output"), arg("first_mb"), arg("from_"),
               arg("to"), arg("zero_timestamps"), sync, progress, "See kwxutil.save_subset.");
    module.def("merge", &merge, arg("inputs"), arg("output"), arg("gap"), arg("no_markers"),
               arg("sort"), sync, progress, "See kwxutil.merge.");
    module.def("channel_subset", &channelSubset, arg("src"), arg("output"), arg("channels"),
               arg("channel_list"), arg("start"), arg("start_event"), arg("end"), arg("end_event"),
               arg("no_analog"), sync, progress, "See kwxutil.channel_subset.");
    module.def("channel_files", &channelFiles, arg("src"), arg("header"), arg("no_pca"),
               arg("pca_limit"), sync, progress, "See kwxutil.channel_files.");
    module.def("extract_ddt", &extractDdt, arg("src"), arg("output"), arg("stripped"), sync,
               progress, "See kwxutil.extract_ddt.");
    module.def("split_ddt_by_channel", &splitDdtByChannel, arg("src"), arg("base"), sync, progress,
               "See kwxutil.split_ddt_by_channel.");
    module.def("split_ddt_by_time", &splitDdtByTime, arg("src"), arg("seconds"), arg("base"), sync,
               progress, "See kwxutil.split_ddt_by_time.");
    module.def("unmerge", &unmerge, arg("merged"), arg("base"), sync, progress,
               "See kwxutil.unmerge.");
    module.def("info_json", &infoJson, arg("path"), arg("ddt") = false,
               "The text of `kwxutil-cli info --json`; see kwxutil.info.");
}

}  // namespace kwx::python
