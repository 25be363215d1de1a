// The batch end to end: the real kwxutil, started without a display, cuts a
// time range out of a small recording and ends with the right exit status.

#include "app_test_doubles.h"
#include "tests/support/kwx_builder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using kwx::SaveSubsetParams;
using kwx::test::KwxBuilder;
using kwx::test::readFileBytes;

namespace {

// Starts the program as a child process and judges it from outside, by exit status, standard error
// and the files it leaves. The tests write a small recording into a fresh temporary folder, pass a
// command line to run() and check the outcome; where the operation's own result matters, the same
// parameters go through runSaveSubsetDirectly() and the outputs must match byte for byte. init()
// has to come first, because the paths are built from its folder. The child's configuration folder
// lies there too, so tests do not share settings.
constexpr int kTickRate = 40000;

// One spike per half second from 0 to 5 s, an event each second.
KwxBuilder recording() {
    KwxBuilder builder;
    builder.tickRate(kTickRate).spikeChannels(2).eventChannels(1);
    // Spikes alternate between channels 1 and 2 and go through units 0 to 2. For i = 3 that is
    // channel 2, unit 0, tick 60000, or 1.5 s.
    for (int i = 0; i <= 10; ++i) {
        const int64_t t = static_cast<int64_t>(i) * kTickRate / 2;
        builder.spike(static_cast<int16_t>(1 + i % 2), static_cast<int16_t>(i % 3), t,
                      {static_cast<int16_t>(i), 2, 3, 4});
        // Even values of i are the whole seconds; the event comes 7 ticks after the spike, so the
        // two never share a timestamp.
        if (i % 2 == 0) builder.event(1, t + 7);
    }
    return builder;
}

// The status stays -1 when the program did not end by itself, so it matches neither the 0 nor the
// 1 a test expects.
struct Outcome {
    int exitStatus = -1;
    QStringList stderrLines;
};

}  // namespace

class BatchTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cutsTheRangeLikeTheOperation_data();
    void cutsTheRangeLikeTheOperation();
    void endsWithStatus1OnAnError_data();
    void endsWithStatus1OnAnError();
    void commandLineMessagesGoToStandardErrorToo();
    void withoutATimeRangeThereIsNoWindowToShow();
    void relativePathsFollowTheWorkingFolderRule();
    void aDestinationThatReachesTheSourceLeavesItIntact_data();
    void aDestinationThatReachesTheSourceLeavesItIntact();

private:
    Outcome run(const QStringList& arguments, const QString& workingDirectory = QString());
    QString path(const QString& name) const { return temp_->filePath(name); }
    QString settingsFile() const { return path(QStringLiteral("config/Corvane/kwxutil.conf")); }

    // Null until init() runs. Replacing the object for the next test removes the previous folder
    // with its files.
    std::unique_ptr<QTemporaryDir> temp_;
};

void BatchTest::init() {
    temp_ = std::make_unique<QTemporaryDir>();
    QVERIFY(temp_->isValid());
    QVERIFY(QDir(temp_->path()).mkpath(QStringLiteral("config")));
}

Outcome BatchTest::run(const QStringList& arguments, const QString& workingDirectory) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without these the child finds no display even when the tests run on a desktop.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        environment.remove(QString::fromLatin1(name));
    }
    // The program's settings live in the test's folder.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workingDirectory.isEmpty() ? temp_->path() : workingDirectory);
    // KWXUTIL_APP has to be a string literal set by the build, since QStringLiteral takes nothing
    // else.
    process.start(QStringLiteral(KWXUTIL_APP), arguments);
    Outcome outcome;
    // A failed start, a crash and a run beyond 60 seconds all end here; the kill keeps a hanging
    // program from living on.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        return outcome;
    }
    outcome.exitStatus = process.exitCode();
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
    for (const QString& line : errors.split(u'\n', Qt::SkipEmptyParts)) {
        // Qt's own start-up remarks are no messages of the program.
        if (!line.startsWith(QStringLiteral("QStandardPaths:"))) outcome.stderrLines << line;
    }
    return outcome;
}

void BatchTest::cutsTheRangeLikeTheOperation_data() {
    // The other columns are what the operation must be given to make the same cut; -1 is the value
    // for a side that the command line leaves out.
    QTest::addColumn<QStringList>("range");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end");
    QTest::addColumn<int>("shift");

    QTest::newRow("1 to 3 s, shifted")
        << QStringList{"-FROMSEC", "1", "-TOSEC", "3", "-ZEROTIMESTAMPS"} << 1.0 << 3.0 << 1;
    // Also shows that a slash works like a dash and that the case of a flag does not matter.
    QTest::newRow("end only: start stays -1 s")
        << QStringList{"/TOSEC", "2.5", "/zerotimestamps"} << -1.0 << 2.5 << 1;
    // An end of -1 lies before the start of 1, so nothing is selected, yet the run counts as a
    // success with status 0.
    QTest::newRow("start only: nothing selected")
        << QStringList{"-fromsec", "1"} << 1.0 << -1.0 << 0;
}

void BatchTest::cutsTheRangeLikeTheOperation() {
    QFETCH(QStringList, range);
    const QString source = path(QStringLiteral("rec.kwx"));
    recording().writeTo(source.toStdString());

    const Outcome outcome =
        run(QStringList{source, QStringLiteral("-O"), path(QStringLiteral("part.kwx"))} + range);
    QCOMPARE(outcome.stderrLines, QStringList{});
    QCOMPARE(outcome.exitStatus, 0);

    SaveSubsetParams params;
    params.sourcePath = source.toStdString();
    params.destinationPath = path(QStringLiteral("expected.kwx")).toStdString();
    params.mode = kwx::SubsetMode::TimeRange;
    QFETCH(double, start);
    QFETCH(double, end);
    QFETCH(int, shift);
    params.rangeStartSeconds = start;
    params.rangeEndSeconds = end;
    params.shiftTimestamps = shift != 0;
    QCOMPARE(kwx::app::test::runSaveSubsetDirectly(params).result, kwx::RunResult::Completed);
    QCOMPARE(readFileBytes(path(QStringLiteral("part.kwx")).toStdString()),
             readFileBytes(params.destinationPath));
    QVERIFY(!QFile::exists(settingsFile()));  // the batch never stores the data path
}

void BatchTest::endsWithStatus1OnAnError_data() {
    QTest::addColumn<bool>("sourceExists");
    QTest::newRow("source missing") << false;
    QTest::newRow("bad block in range") << true;
}

void BatchTest::endsWithStatus1OnAnError() {
    QFETCH(bool, sourceExists);
    const QString source = path(QStringLiteral("rec.kwx"));
    if (sourceExists) {
        KwxBuilder builder = recording();
        // Tick 240000 is 6 s, inside the range of 0 to 10 s requested below and after the last
        // valid spike at 5 s.
        builder.spike(999, 0, kTickRate * 6, {1, 2, 3, 4});  // no such channel
        builder.writeTo(source.toStdString());
    }
    const QStringList arguments{source, "-O", path("part.kwx"), "-FROMSEC", "0", "-TOSEC", "10"};
    const Outcome outcome = run(arguments);

    SaveSubsetParams params;
    params.sourcePath = source.toStdString();
    params.destinationPath = path(QStringLiteral("expected.kwx")).toStdString();
    params.rangeStartSeconds = 0;
    params.rangeEndSeconds = 10;
    // The direct run supplies the expected message, so its wording is not repeated here.
    const auto direct = kwx::app::test::runSaveSubsetDirectly(params);
    QCOMPARE(direct.result, kwx::RunResult::Failed);
    QCOMPARE(direct.messages.size(), 1);

    QCOMPARE(outcome.stderrLines, direct.messages);
    QCOMPARE(outcome.exitStatus, 1);
    // After a bad block the output written so far stays, and both ways have to leave the same
    // bytes.
    if (sourceExists) {
        QCOMPARE(readFileBytes(path(QStringLiteral("part.kwx")).toStdString()),
                 readFileBytes(params.destinationPath));
    }
}

void BatchTest::commandLineMessagesGoToStandardErrorToo() {
    const QString source = path(QStringLiteral("rec.kwx"));
    recording().writeTo(source.toStdString());
    // Neither mistake stops the batch. other.kwx was never created, so status 0 also shows that
    // the first input name is the one used.
    const Outcome outcome =
        run({"-q", source, path("other.kwx"), "-O", path("part.kwx"), "-TOSEC", "1"});
    QCOMPARE(outcome.stderrLines,
             (QStringList{"Unknown command line flag specified: Q",
                          "Found multiple input filenames on the command line: first = '" + source +
                              "'  subsequent = '" + path("other.kwx") + "'"}));
    QCOMPARE(outcome.exitStatus, 0);
    QVERIFY(QFile::exists(path(QStringLiteral("part.kwx"))));
}

void BatchTest::withoutATimeRangeThereIsNoWindowToShow() {
    // The shift flag alone does not make a batch, so the program goes on to its window. rec.kwx
    // does not exist either, but the one message is about the display.
    const Outcome outcome = run({path("rec.kwx"), "-O", path("part.kwx"), "-ZEROTIMESTAMPS"});
    QCOMPARE(outcome.exitStatus, 1);
    QCOMPARE(outcome.stderrLines.size(), 1);
    QVERIFY(outcome.stderrLines.first().startsWith(QStringLiteral("No display found")));
    QVERIFY(!QFile::exists(settingsFile()));
}

void BatchTest::relativePathsFollowTheWorkingFolderRule() {
    const QString work = path(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(work));
    recording().writeTo((work + QStringLiteral("/rec.kwx")).toStdString());
    const QStringList arguments{"rec.kwx", "-O", "part.kwx", "-TOSEC", "1"};

    // First start: the program's folder becomes the working folder.
    Outcome outcome = run(arguments, work);
    QCOMPARE(outcome.stderrLines, QStringList{"Cannot open original data file 'rec.kwx'"});
    QCOMPARE(outcome.exitStatus, 1);

    // With a stored data path the working folder stays where it was.
    QVERIFY(QDir().mkpath(QFileInfo(settingsFile()).path()));
    {
        // The inner scope destroys the object before the next run, which writes the value to disk
        // for the child to read.
        QSettings settings(settingsFile(), QSettings::IniFormat);
        settings.setValue("Data/Path", path(QStringLiteral("elsewhere/")));
    }
    outcome = run(arguments, work);
    QCOMPARE(outcome.stderrLines, QStringList{});
    QCOMPARE(outcome.exitStatus, 0);
    QVERIFY(QFile::exists(work + QStringLiteral("/part.kwx")));
}

void BatchTest::aDestinationThatReachesTheSourceLeavesItIntact_data() {
    QTest::addColumn<QString>("destinationName");
    QTest::newRow("the same path") << QStringLiteral("rec.kwx");
    QTest::newRow("another spelling") << QStringLiteral("./sub/../rec.kwx");
    QTest::newRow("a symbolic link") << QStringLiteral("link.kwx");
    QTest::newRow("a hard link") << QStringLiteral("hard.kwx");
}

void BatchTest::aDestinationThatReachesTheSourceLeavesItIntact() {
    QFETCH(QString, destinationName);
    const QString source = path(QStringLiteral("rec.kwx"));
    recording().writeTo(source.toStdString());
    const auto original = readFileBytes(source.toStdString());
    // The spelling ./sub/../rec.kwx resolves only if sub exists.
    QVERIFY(QDir(temp_->path()).mkpath(QStringLiteral("sub")));
    QVERIFY(QFile::link(source, path(QStringLiteral("link.kwx"))));
    // A hard link is a second directory entry for the same file, so comparing paths, even resolved
    // ones, cannot reveal it.
    QVERIFY(::link(source.toLocal8Bit().constData(), path("hard.kwx").toLocal8Bit().constData()) ==
            0);

    const QString destination = path(destinationName);
    const Outcome outcome = run({source, "-O", destination, "-FROMSEC", "0", "-TOSEC", "10"});
    QCOMPARE(outcome.stderrLines,
             QStringList{"Cannot open subset data file '" + destination + "'"});
    QCOMPARE(outcome.exitStatus, 1);
    QCOMPARE(readFileBytes(source.toStdString()), original);
}

// The test itself needs no display this way; the program under test runs in its own process.
QTEST_GUILESS_MAIN(BatchTest)
#include "batch_test.moc"
