#include "app/batch_subset.h"

#include "app/message_sink.h"
#include "operations/save_subset.h"

namespace kwx::app {
namespace {

// A quiet run shows its messages and nothing else.
class MessageSinkHost : public kwx::SilentHost {
public:
    explicit MessageSinkHost(MessageSink& messages) : messages_(messages) {}
    void showMessage(const std::string& text) override { messages_.showMessageBytes(text); }

private:
    MessageSink& messages_;
};

}  // namespace

int runBatchSubset(const CommandLineValues& values, MessageSink& messages) {
    SaveSubsetParams params;  // the dialog's initial values, then the command line's
    params.sourcePath = values.sourcePath;
    params.destinationPath = values.destinationPath;
    params.mode = SaveSubsetParams::TimeRangeMode;
    params.rangeStartSeconds = values.rangeStartSeconds;
    params.rangeEndSeconds = values.rangeEndSeconds;
    params.splitFlag = 0;
    params.shiftFlag = values.shiftTimestamps ? 1 : 0;
    params.quiet = true;

    MessageSinkHost host(messages);
    return SaveSubset(params).run(host) == RunResult::Failed ? 1 : 0;
}

}  // namespace kwx::app
