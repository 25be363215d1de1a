// Start-up: where the data path comes from, when the current directory moves,
// and when the data path is stored.

#include "app/kwx_util_app.h"

#include "app_test_doubles.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using kwx::app::CKwxUtilApp;
using kwx::app::DataPath;
using kwx::app::DataPathSettings;
using kwx::app::test::RecordingMessageSink;

// Each test builds the application on a settings file in its own temporary folder and gives it a
// lambda in place of the main window. The lambda looks at the data path or changes it, and the
// value it returns decides between exit status 0 and 1. The current directory belongs to the whole
// process, so init() moves it and cleanup() puts it back around each test.
class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstStartWorksBesideTheProgram();
    void storedPathIsKeptAndTheCurrentDirectoryLeftAlone();
    void pathChosenInADialogIsStoredOnClose();
    void emptyPathIsStoredToo();
    void unreadableSettingCountsAsEmpty();
    void batchNeverStores_data();
    void batchNeverStores();
    void commandLineMessagesComeBeforeTheWindow();
    void noWindowNoStore();

private:
    QString settingsFile() const { return temp_->filePath(QStringLiteral("settings.ini")); }
    // A missing key reads as an empty string, just like a stored empty path; use hasStoredValue()
    // where the two must be told apart.
    QString storedValue() const {
        return QSettings(settingsFile(), QSettings::IniFormat).value("Data/Path").toString();
    }
    bool hasStoredValue() const {
        return QSettings(settingsFile(), QSettings::IniFormat).contains("Data/Path");
    }
    // The local QSettings writes its pending change when it is destroyed on return, so the value
    // is in the file before the application starts.
    void store(const QVariant& value) {
        QSettings settings(settingsFile(), QSettings::IniFormat);
        settings.setValue("Data/Path", value);
    }
    // A program file in its own folder (only the folder has to exist).
    QString programPath() const { return temp_->filePath(QStringLiteral("bin/kwxutil")); }
    QString programFolder() const { return temp_->filePath(QStringLiteral("bin/")); }

    // Runners that capture a test's locals by reference are kept in the application, so run it
    // only while those locals are alive.
    CKwxUtilApp makeApp(CKwxUtilApp::MainWindowRunner runner) {
        return CKwxUtilApp(programPath(), DataPathSettings::inFile(settingsFile()), messages_,
                           std::move(runner));
    }

    std::unique_ptr<QTemporaryDir> temp_;
    QString startDirectory_;
    RecordingMessageSink messages_;
};

void StartupTest::init() {
    temp_ = std::make_unique<QTemporaryDir>();
    QVERIFY(temp_->isValid());
    QVERIFY(QDir(temp_->path()).mkpath(QStringLiteral("bin")));
    QVERIFY(QDir(temp_->path()).mkpath(QStringLiteral("work")));
    startDirectory_ = QDir::currentPath();
    // Start in "work", not in "bin", so that a move to the program's folder, or the lack of one,
    // can be seen.
    QDir::setCurrent(temp_->filePath(QStringLiteral("work")));
    // Qt Test uses one object for all test functions, so messages of the previous test would still
    // be here.
    messages_.messages.clear();
}

void StartupTest::cleanup() {
    // Leave the folder before it is removed: some platforms refuse to delete a process's current
    // directory.
    QDir::setCurrent(startDirectory_);
    temp_.reset();
}

void StartupTest::firstStartWorksBesideTheProgram() {
    QString pathSeenByWindow;
    QString directorySeenByWindow;
    auto app = makeApp([&](DataPath& dataPath) {
        pathSeenByWindow = dataPath.value();
        directorySeenByWindow = QDir::currentPath();
        return true;
    });

    QCOMPARE(app.run({}), 0);
    QCOMPARE(pathSeenByWindow, programFolder());
    // Compared as QDir because currentPath() has no closing slash while programFolder() ends with
    // one.
    QCOMPARE(QDir(directorySeenByWindow), QDir(programFolder()));
    QCOMPARE(storedValue(), programFolder());
    QCOMPARE(messages_.messages, QStringList{});
}

void StartupTest::storedPathIsKeptAndTheCurrentDirectoryLeftAlone() {
    // The folder does not exist and has a comma in its name, which would split an unquoted INI
    // value into a list. The path must still come back whole.
    const QString stored = QStringLiteral("/no/such/folder, any more/");
    store(stored);
    QString pathSeenByWindow;
    auto app = makeApp([&](DataPath& dataPath) {
        pathSeenByWindow = dataPath.value();
        return true;
    });

    QCOMPARE(app.run({}), 0);
    QCOMPARE(pathSeenByWindow, stored);
    QCOMPARE(QDir::currentPath(), temp_->filePath(QStringLiteral("work")));
    QCOMPARE(storedValue(), stored);
}

void StartupTest::pathChosenInADialogIsStoredOnClose() {
    store(QStringLiteral("/old/"));
    auto app = makeApp([](DataPath& dataPath) {
        dataPath.setFromChosenFile(QStringLiteral("/rec/day1/a.kwx"));
        return true;
    });
    QCOMPARE(app.run({}), 0);
    QCOMPARE(storedValue(), QStringLiteral("/rec/day1/"));
}

void StartupTest::emptyPathIsStoredToo() {
    store(QStringLiteral("/old/"));
    auto app = makeApp([](DataPath& dataPath) {
        dataPath.set(QString());
        return true;
    });
    QCOMPARE(app.run({}), 0);
    // Needed beside the next check, which would also pass if the key had been removed.
    QVERIFY(hasStoredValue());
    QCOMPARE(storedValue(), QString());
}

// A QVariant holding a list converts to a string only when the list has exactly one entry, so two
// entries are needed to get a value without text.
void StartupTest::unreadableSettingCountsAsEmpty() {
    store(QStringList{"/a/", "/b/"});  // not a text value
    QString pathSeenByWindow;
    auto app = makeApp([&](DataPath& dataPath) {
        pathSeenByWindow = dataPath.value();
        return true;
    });
    QCOMPARE(app.run({}), 0);
    QCOMPARE(pathSeenByWindow, programFolder());
}

void StartupTest::batchNeverStores_data() {
    QTest::addColumn<bool>("pathStored");
    QTest::newRow("first start") << false;
    QTest::newRow("stored path") << true;
}

void StartupTest::batchNeverStores() {
    QFETCH(bool, pathStored);
    if (pathStored) store(QStringLiteral("/kept/"));
    bool windowShown = false;
    auto app = makeApp([&](DataPath&) {
        windowShown = true;
        return true;
    });

    // No source: the operation reports it, and the batch ends with status 1.
    QCOMPARE(app.run({"-FROMSEC", "1", "-O", "out.kwx"}), 1);
    QVERIFY(!windowShown);
    QCOMPARE(messages_.messages, QStringList{"Cannot open original data file ''"});
    // On a first start the key must still be absent; with a stored path it must still be there,
    // and the next line checks its value.
    QCOMPARE(hasStoredValue(), pathStored);
    if (pathStored) QCOMPARE(storedValue(), QStringLiteral("/kept/"));
}

void StartupTest::commandLineMessagesComeBeforeTheWindow() {
    QStringList messagesWhenWindowOpened;
    auto app = makeApp([&](DataPath&) {
        // Copied at the moment the window would open, so a message that came later would be
        // missing from the copy and fail the comparison.
        messagesWhenWindowOpened = messages_.messages;
        return true;
    });
    QCOMPARE(app.run({"-X", "a.kwx", "b.kwx", "-O", "out.kwx", "-ZEROTIMESTAMPS"}), 0);
    QCOMPARE(messagesWhenWindowOpened,
             (QStringList{"Unknown command line flag specified: X",
                          "Found multiple input filenames on the command line: first = 'a.kwx'  "
                          "subsequent = 'b.kwx'"}));
}

void StartupTest::noWindowNoStore() {
    auto app = makeApp([](DataPath& dataPath) {
        // The path is changed before the runner reports failure, so a store on the way out would
        // leave "/changed/" in the file.
        dataPath.set(QStringLiteral("/changed/"));
        return false;  // no display
    });
    QCOMPARE(app.run({}), 1);
    QVERIFY(!hasStoredValue());
}

// No GUI application is needed, as the main window is a lambda in each test.
QTEST_GUILESS_MAIN(StartupTest)
#include "startup_test.moc"
