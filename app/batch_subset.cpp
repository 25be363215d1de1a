#include "app/batch_subset.h"

#include "app/message_sink.h"
#include "operations/save_subset.h"

namespace kwx::app {
namespace {

// The batch shows a run's messages, notices and errors alike, and nothing else.
class MessageSinkHost : public kwx::RunEvents {
public:
    explicit MessageSinkHost(MessageSink& messages) : messages_(messages) {}
    void message(const RunMessage& message) override { messages_.showMessageBytes(message.text); }

private:
    MessageSink& messages_;
};

}  // namespace

int runBatchSubset(const CommandLineValues& values, MessageSink& messages) {
    SaveSubsetParams params;  // the dialog's initial values, then the command line's
    params.sourcePath = values.sourcePath;
    params.destinationPath = values.destinationPath;
    params.mode = SubsetMode::TimeRange;
    params.rangeStartSeconds = values.rangeStartSeconds;
    params.rangeEndSeconds = values.rangeEndSeconds;
    params.shiftTimestamps = values.shiftTimestamps;
    params.sync = values.sync ? Sync::On : Sync::Off;

    MessageSinkHost host(messages);
    return SaveSubset(params).run(host) == RunResult::Failed ? 1 : 0;
}

}  // namespace kwx::app
