// kwxutil-cli channel-subset: arguments, bounds, messages and exit status.

#include "tests/cli/cli_runner.h"
#include "tests/support/kwx_builder.h"
#include "tests/support/kwx_decoder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kwx {
namespace {

using test::runCli;

// Checks which blocks channel-subset keeps and what time stamps they get, by decoding the output
// into channel and tick pairs. The fixture writes one small recording with spikes, events and a
// continuous block at hand-picked ticks, and written() lists the output's blocks in file order, so
// order is compared too. The other tests cover refusals, where the exit status tells a bad command
// line from a failed run and no output may be left.
struct Stamp {
    int16_t channel;
    int64_t ticks;
    bool operator==(const Stamp&) const = default;
};

class ChannelSubsetCommandTest : public ::testing::Test {
protected:
    ChannelSubsetCommandTest() {
        // At 1000 ticks a second, 1.5 s on the command line is tick 1500. The last event and the
        // last spike share tick 3000 on purpose for the table below: an end taken from that event
        // must still include the spike.
        test::KwxBuilder()
            .tickRate(1000)
            .spikeChannels(40)
            .eventChannels(2)
            .slowChannels(1)
            .spike(1, 0, 100, {1})
            .event(2, 1000)
            .spike(17, 0, 1500, {1})
            .spike(40, 0, 2000, {1})
            .continuous(0, 2100, {1, 2})
            .event(2, 3000)
            .spike(3, 0, 3000, {1})
            .writeTo(in);
    }

    std::vector<Stamp> written() const {
        std::vector<Stamp> result;
        // Reads whatever the latest command left in out; rows in a test share that file, so
        // written() has to be called before the next run.
        for (const auto& b : test::decodeKwx(test::readFileBytes(out)).blocks) {
            result.push_back({b.header.Channel, b.header.timestamp()});
        }
        return result;
    }

    test::TempDir dir;
    std::string in = dir.path("in.kwx");
    std::string out = dir.path("out.kwx");
};

TEST_F(ChannelSubsetCommandTest, OptionsChooseChannelsAndStretch) {
    struct Case {
        std::vector<std::string> options;
        std::vector<Stamp> written;
    };
    // Kept stamps count from the start of the stretch. With --start 1.5 and --end 2.5, ticks 1500
    // to 2500 remain, so spike 40 moves from 2000 to 500 and the continuous block from 2100 to
    // 600. With event 2 at both ends the stretch runs from its first event at 1000 to the next at
    // 3000, which become 0 and 2000. Choosing spike channels leaves events and continuous data in;
    // --no-analog drops the continuous block.
    const Case cases[] = {
        // Without --channels or --channel-list every spike channel from 1 to 128 is kept.
        {{}, {{1, 100}, {2, 1000}, {17, 1500}, {40, 2000}, {0, 2100}, {2, 3000}, {3, 3000}}},
        {{"--channels", "1-16", "--no-analog"}, {{1, 100}, {2, 1000}, {2, 3000}, {3, 3000}}},
        {{"--channels", "17"}, {{2, 1000}, {17, 1500}, {0, 2100}, {2, 3000}}},
        {{"--channel-list", "40, 3", "--start", "1.5", "--end", "2.5"}, {{40, 500}, {0, 600}}},
        {{"--channel-list", "1-2,17"}, {{1, 100}, {2, 1000}, {17, 1500}, {0, 2100}, {2, 3000}}},
        {{"--channels", "1-128", "--start-event", "2", "--end-event", "2"},
         {{2, 0}, {17, 500}, {40, 1000}, {0, 1100}, {2, 2000}, {3, 2000}}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"channel-subset", in, "-o", out};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const auto run = runCli(arguments);
        SCOPED_TRACE(testing::PrintToString(c.options));
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(written(), c.written);
    }
}

TEST_F(ChannelSubsetCommandTest, MessagesGoToStandardError) {
    // The command line names every entry it cannot take and runs nothing.
    auto run = runCli({"channel-subset", in, "-o", out, "--channel-list", "x,3,0"});
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')),
              "--channel-list 'x,3,0': 'x' is not a channel number; 0 is outside the channels 1 "
              "to 128");
    EXPECT_FALSE(std::filesystem::exists(out));

    // Naming the input as output is a well-formed command line, so it fails with 1 when the output
    // is opened. The bytes are compared because opening the file for writing could have emptied
    // it.
    const auto original = test::readFileBytes(in);
    run = runCli({"channel-subset", in, "-o", in});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err, "Cannot open subset data file '" + in + "'\n");
    EXPECT_EQ(test::readFileBytes(in), original);
}

TEST_F(ChannelSubsetCommandTest, OutOfBoundsAndConflictingOptionsAreUsageErrors) {
    // 0 and 129 sit just outside the channel bounds. Among the pairs, --channels 1-4 and
    // --channel-list 5 both lie within 1 to 128, so it is the combination that is refused.
    const std::vector<std::vector<std::string>> cases = {
        {"--channels", "0-16"},
        {"--channels", "1-129"},
        {"--channels", "a-b"},
        {"--channels", "-3"},
        {"--start-event", "0"},
        {"--end-event", "17"},
        {"--channels", "1-4", "--channel-list", "5"},
        {"--start", "1", "--start-event", "1"},
        {"--end", "1", "--end-event", "1"},
        {"--start", "soon"},
    };
    for (const auto& options : cases) {
        std::vector<std::string> arguments = {"channel-subset", in, "-o", out};
        arguments.insert(arguments.end(), options.begin(), options.end());
        EXPECT_EQ(runCli(arguments).exitStatus, 2) << testing::PrintToString(options);
    }
    // Leaves out -o, which the command requires.
    EXPECT_EQ(runCli({"channel-subset", in}).exitStatus, 2);
    EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
}  // namespace kwx
