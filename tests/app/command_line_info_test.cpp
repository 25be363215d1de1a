// The command line: flags, pending values, messages and the batch request.

#include "app/command_line_info.h"

#include <QtTest>

#include <limits>
#include <string>
#include <utility>
#include <vector>

using kwx::app::CKwxUtilCommandLineInfo;
using kwx::app::SlashFlags;

// Runs argument lists through the command line parser and compares the values and messages that
// come out. A table row holds the arguments, the slash rule and seven expected results; the test
// function builds a new parser for the row, gathers its messages through the callback and then
// checks the parsed values. The sync flag has no column and gets a test of its own. No parser is
// shared, so rows can be added or moved freely. The slash rule must be known to Qt's metatype
// system before it can be a column type.
Q_DECLARE_METATYPE(SlashFlags)

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

}  // namespace

class CommandLineInfoTest : public QObject {
    Q_OBJECT

private slots:
    void parsesLikeTheProgram_data();
    void parsesLikeTheProgram();
    void syncIsAFlagLikeTheOthers();
};

// Values are streamed in the order the columns are added, and their types must match. A start or
// end of -1 means that none was given. In these rows a batch is expected exactly when a start or
// an end was read, even with no source or destination.
void CommandLineInfoTest::parsesLikeTheProgram_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<SlashFlags>("slashFlags");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<bool>("batch");
    QTest::addColumn<QStringList>("messages");

    const auto posix = SlashFlags::OnlyBeforeLetters;
    const QString unknown = QStringLiteral("Unknown command line flag specified: ");

    QTest::newRow("nothing opens the window")
        << QStringList{} << posix << ""
        << "" << -1.0 << -1.0 << false << false << QStringList{};
    QTest::newRow("the usual batch")
        << QStringList{"rec.kwx", "-O",     "part.kwx", "-FROMSEC",
                       "60",      "-TOSEC", "120",      "-ZEROTIMESTAMPS"}
        << posix << "rec.kwx"
        << "part.kwx" << 60.0 << 120.0 << true << true << QStringList{};
    QTest::newRow("any case, any order")
        << QStringList{"-fromsec", "5", "-tosec", "10", "in.kwx", "-o", "out.kwx"} << posix
        << "in.kwx"
        << "out.kwx" << 5.0 << 10.0 << false << true << QStringList{};
    // Both flags are waiting when "5" arrives. The destination takes it and the waiting start is
    // dropped, so "in.kwx" becomes the source, the start stays -1 and no batch is requested.
    QTest::newRow("pending destination takes the next value first")
        << QStringList{"-O", "-FROMSEC", "5", "in.kwx"} << posix << "in.kwx"
        << "5" << -1.0 << -1.0 << false << false << QStringList{};
    QTest::newRow("all three pending: destination, then the rest dropped")
        << QStringList{"-TOSEC", "-FROMSEC", "-O", "a", "b"} << posix << "b"
        << "a" << -1.0 << -1.0 << false << false << QStringList{};
    // The order of the flags does not decide: 7 goes to the start although -TOSEC came first. The
    // end is no longer waiting after that, so 8 is read as the source.
    QTest::newRow("start before end when both pending")
        << QStringList{"-TOSEC", "-FROMSEC", "7", "8"} << posix << "8"
        << "" << 7.0 << -1.0 << false << true << QStringList{};
    QTest::newRow("a flag keeps what is pending")
        << QStringList{"-FROMSEC", "-X", "5"} << posix << ""
        << "" << 5.0 << -1.0 << false << true << QStringList{unknown + "X"};
    QTest::newRow("unknown flag, upper-cased")
        << QStringList{"-xyz"} << posix << ""
        << "" << -1.0 << -1.0 << false << false << QStringList{unknown + "XYZ"};
    QTest::newRow("slash and letters is a flag")
        << QStringList{"/q"} << posix << ""
        << "" << -1.0 << -1.0 << false << false << QStringList{unknown + "Q"};
    // A dash with nothing after it is a flag with an empty name, so the message ends right after
    // the colon and blank.
    QTest::newRow("lone dash") << QStringList{"-"} << posix << ""
                               << "" << -1.0 << -1.0 << false << false << QStringList{unknown};
    // Each further source gives a message of its own, and both name 'a.kwx' as the first.
    QTest::newRow("two sources: the first stays")
        << QStringList{"a.kwx", "b.kwx", "c.kwx"} << posix << "a.kwx"
        << "" << -1.0 << -1.0 << false << false
        << QStringList{
               "Found multiple input filenames on the command line: first = 'a.kwx'  "
               "subsequent = 'b.kwx'",
               "Found multiple input filenames on the command line: first = 'a.kwx'  "
               "subsequent = 'c.kwx'"};
    // A start of 0 counts as given, unlike -1, so text that is no number still requests a batch.
    QTest::newRow("no number reads as 0") << QStringList{"-FROMSEC", "abc"} << posix << ""
                                          << "" << 0.0 << -1.0 << false << true << QStringList{};
    // Leading blanks are skipped and reading stops at the first character that does not fit: "
    // 12.5s" gives 12.5 and "1e2x" gives 100.
    QTest::newRow("leading part of a number")
        << QStringList{"-FROMSEC", "  12.5s", "-TOSEC", "1e2x"} << posix << ""
        << "" << 12.5 << 100.0 << false << true << QStringList{};
    QTest::newRow("C library forms: hexadecimal, overflow")
        << QStringList{"-FROMSEC", "0x10", "-TOSEC", "1e999"} << posix << ""
        << "" << 16.0 << kInf << false << true << QStringList{};
    // "-5" is reported as unknown flag "5" while the start goes on waiting. It then takes
    // "in.kwx", which reads as 0, and the source stays empty.
    QTest::newRow("a negative number is a flag, the next value is the start")
        << QStringList{"-FROMSEC", "-5", "in.kwx"} << posix << ""
        << "" << 0.0 << -1.0 << false << true << QStringList{unknown + "5"};
    QTest::newRow("end only, with shift")
        << QStringList{"in.kwx", "-O", "out.kwx", "-TOSEC", "10", "-ZEROTIMESTAMPS"} << posix
        << "in.kwx"
        << "out.kwx" << -1.0 << 10.0 << true << true << QStringList{};
    QTest::newRow("trailing flag has no effect")
        << QStringList{"in.kwx", "-O"} << posix << "in.kwx"
        << "" << -1.0 << -1.0 << false << false << QStringList{};
    // A second slash or a dot makes these arguments values, while "/FROMSEC" has only letters
    // after its slash and is a flag.
    QTest::newRow("absolute paths are values")
        << QStringList{"/data/rec.kwx", "-O", "/tmp/part.kwx", "/FROMSEC", "1"} << posix
        << "/data/rec.kwx"
        << "/tmp/part.kwx" << 1.0 << -1.0 << false << true << QStringList{};
    QTest::newRow("lone slash and slash-digit are values")
        << QStringList{"/", "-O", "/5"} << posix << "/"
        << "/5" << -1.0 << -1.0 << false << false << QStringList{};
    QTest::newRow("slash flags in mixed case")
        << QStringList{"/fromsec", "3", "/O", "out.kwx", "/ZeroTimestamps"} << posix << ""
        << "out.kwx" << 3.0 << -1.0 << true << true << QStringList{};
    QTest::newRow("a path of letters only is taken for a flag")
        << QStringList{"/data"} << posix << ""
        << "" << -1.0 << -1.0 << false << false << QStringList{unknown + "DATA"};
    // Under this rule the whole path is taken as a flag name and upper-cased, and a lone slash
    // becomes a flag with an empty name.
    QTest::newRow("Windows: every slash starts a flag")
        << QStringList{"/data/rec.kwx", "/"} << SlashFlags::Always << ""
        << "" << -1.0 << -1.0 << false << false << QStringList{unknown + "DATA/REC.KWX", unknown};
    QTest::newRow("an empty argument is a value")
        << QStringList{""} << posix << ""
        << "" << -1.0 << -1.0 << false << false << QStringList{};
}

void CommandLineInfoTest::parsesLikeTheProgram() {
    QFETCH(QStringList, arguments);
    QFETCH(SlashFlags, slashFlags);

    QStringList messages;
    // The callback writes to the local list by reference, so the list is declared before the
    // parser and outlives it.
    CKwxUtilCommandLineInfo info(
        [&](const std::string& message) { messages << QString::fromStdString(message); },
        slashFlags);
    std::vector<std::string> argv;
    for (const QString& argument : arguments) argv.push_back(argument.toStdString());
    info.parseArguments(argv);

    const auto& v = info.values();
    QTEST(QString::fromStdString(v.sourcePath), "source");
    QTEST(QString::fromStdString(v.destinationPath), "destination");
    QTEST(v.rangeStartSeconds, "start");
    QTEST(v.rangeEndSeconds, "end");
    QTEST(v.shiftTimestamps, "shift");
    QTEST(v.batchRequested, "batch");
    QTEST(messages, "messages");
}

void CommandLineInfoTest::syncIsAFlagLikeTheOthers() {
    const auto parse = [](const std::vector<std::string>& arguments) {
        QStringList messages;
        CKwxUtilCommandLineInfo info(
            [&](const std::string& message) { messages << QString::fromStdString(message); },
            SlashFlags::OnlyBeforeLetters);
        info.parseArguments(arguments);
        // The pair holds copies, since the parser and the list end with the lambda.
        return std::make_pair(info.values(), messages);
    };
    for (const auto& flag : {"-SYNC", "/sync", "-Sync"}) {
        // The flag stands right before -O, so the destination check also shows that it leaves the
        // following arguments in place.
        const auto [values, messages] = parse({"in.kwx", flag, "-O", "out.kwx", "-TOSEC", "1"});
        QVERIFY(values.sync);
        QCOMPARE(values.destinationPath, std::string("out.kwx"));
        QVERIFY(messages.isEmpty());
    }
    QVERIFY(!parse({"in.kwx", "-O", "out.kwx", "-TOSEC", "1"}).first.sync);
}

QTEST_APPLESS_MAIN(CommandLineInfoTest)
#include "command_line_info_test.moc"
