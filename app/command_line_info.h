#pragma once
// The program's command line: flags "O", "FROMSEC", "TOSEC" and "ZEROTIMESTAMPS"
// (prefix "-" or "/", any case) and one source path. A time range asks for the
// batch subset, which runs without the main window.
//
//   kwxutil rec.kwx -O part.kwx -FROMSEC 60 -TOSEC 120 -ZEROTIMESTAMPS

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kwx::app {

// What the command line asked for, with the values a run starts from.
struct CommandLineValues {
    std::string sourcePath;
    std::string destinationPath;
    double rangeStartSeconds = -1.0;
    double rangeEndSeconds = -1.0;
    bool shiftTimestamps = false;
    bool sync = false;  // -SYNC: the output flushed to the disk before it takes its name
    bool batchRequested = false;
};

// Which arguments starting with "/" are flags. On Windows every one is. Where
// paths start with "/", only "/" followed by letters is ("/O", "/fromsec"), so
// that "/data/rec.kwx" stays a path.
enum class SlashFlags { Always, OnlyBeforeLetters };

#if defined(_WIN32)
inline constexpr SlashFlags kPlatformSlashFlags = SlashFlags::Always;
#else
inline constexpr SlashFlags kPlatformSlashFlags = SlashFlags::OnlyBeforeLetters;
#endif

class CKwxUtilCommandLineInfo {
public:
    using MessageOutput = std::function<void(const std::string&)>;

    explicit CKwxUtilCommandLineInfo(MessageOutput showMessage,
                                     SlashFlags slashFlags = kPlatformSlashFlags);

    // Every argument after the program name, in order.
    void parseArguments(const std::vector<std::string>& arguments);
    void parseArgument(const std::string& argument);

    const CommandLineValues& values() const { return values_; }

    // The upper-case flag name when the argument is a flag, else nothing.
    static std::optional<std::string> flagName(const std::string& argument, SlashFlags slashFlags);

private:
    void parseFlag(const std::string& name);
    void parseValue(const std::string& value);

    MessageOutput showMessage_;
    SlashFlags slashFlags_;
    CommandLineValues values_;
    bool destinationPending_ = false;
    bool startPending_ = false;
    bool endPending_ = false;
    bool sourceSeen_ = false;
};

}  // namespace kwx::app
