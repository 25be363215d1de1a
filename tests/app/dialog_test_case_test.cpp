// The dialog tests' fixture: a fresh folder for every test function and data
// row, and the table check of the choosers' requests.

#include "dialog_test_case.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

using kwx::app::test::DialogTestCase;
using kwx::app::test::ExpectedRequest;
using kwx::app::test::kDdtFilter;
using kwx::app::test::kKwxFilter;
using kwx::app::test::requestMismatch;
using kwx::app::test::ScriptedFileChooser;

namespace {

using Kind = ScriptedFileChooser::Kind;
using Requests = QList<ScriptedFileChooser::Request>;
using Expected = QList<ExpectedRequest>;

// The choosers' record that both test functions' tables are written for: three requests of three
// different kinds, counted from 0 in the mismatch texts, so "request 1" is the OpenOrCreate one.
const Requests kMade{{Kind::Open, {kKwxFilter, "kwx"}},
                     {Kind::OpenOrCreate, {kDdtFilter, "ddt"}},
                     {Kind::Save, {kKwxFilter, "kwx"}}};

}  // namespace

// Qt Test calls the test function once per data row on the same object, so a member can carry the
// folder name from one row to the next and show that the fixture really changed it.
class DialogTestCaseTest : public DialogTestCase {
    Q_OBJECT

private slots:
    void eachRowStartsWithAnEmptyFolder_data();
    void eachRowStartsWithAnEmptyFolder();
    void requestsAgainstATable_data();
    void requestsAgainstATable();

private:
    // Empty until the first row has passed its folder checks, which is how that row knows it has
    // nothing to compare with.
    QString previousFolder_;
};

void DialogTestCaseTest::eachRowStartsWithAnEmptyFolder_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("first") << "a.kwx";
    QTest::newRow("second") << "b.kwx";
    // Repeating "b.kwx" means a file left behind by the second row would sit under the very name
    // this row writes.
    QTest::newRow("third, the same name") << "b.kwx";
}

void DialogTestCaseTest::eachRowStartsWithAnEmptyFolder() {
    QFETCH(QString, name);
    // The closing slash is a rule that path() and stdPath() are checked against below, where the
    // expected path is just folder() + name.
    QVERIFY(folder().endsWith('/'));
    QVERIFY(QFileInfo(folder()).isDir());
    QCOMPARE(QDir(folder()).entryList(QDir::Files), QStringList{});
    if (!previousFolder_.isEmpty()) {
        QVERIFY(folder() != previousFolder_);
        QVERIFY(!QFileInfo::exists(previousFolder_));  // removed after the last row
    }
    // Stored before the remaining checks, because a failing QCOMPARE leaves the function at once
    // and the next row would then compare with an older folder.
    previousFolder_ = folder();

    QCOMPARE(path(name), folder() + name);
    QCOMPARE(stdPath(name), (folder() + name).toStdString());
    QFile file(path(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("abc");
    file.close();
    QFile other(path("kept.kwx"));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();

    // The argument names a file to leave out: the folder holds two files here, and only the one
    // called `name` may come back.
    const auto files = filesInFolder(QStringLiteral("kept.kwx"));
    QCOMPARE(files.size(), size_t{1});
    QCOMPARE(files.begin()->first, name);
    QVERIFY((files.begin()->second == std::vector<uint8_t>{'a', 'b', 'c'}));
    QCOMPARE(filesInFolder().size(), size_t{2});
}

void DialogTestCaseTest::requestsAgainstATable_data() {
    QTest::addColumn<Expected>("expected");
    QTest::addColumn<QString>("mismatch");
    QTest::newRow("all alike") << Expected{{Kind::Open, kKwxFilter, "kwx"},
                                           {Kind::OpenOrCreate, kDdtFilter, "ddt"},
                                           {Kind::Save, kKwxFilter, "kwx"}}
                               << QString();
    // With three requests made and two expected, the counts differ and the text reports them
    // instead of any single request.
    QTest::newRow("one request missing")
        << Expected{{Kind::Open, kKwxFilter, "kwx"}, {Kind::OpenOrCreate, kDdtFilter, "ddt"}}
        << "3 chooser requests, expected 2";
    QTest::newRow("kind") << Expected{{Kind::Open, kKwxFilter, "kwx"},
                                      {Kind::Open, kDdtFilter, "ddt"},
                                      {Kind::Save, kKwxFilter, "kwx"}}
                          << "chooser request 1: kind OpenOrCreate, expected Open";
    QTest::newRow("filter")
        << Expected{{Kind::Open, kKwxFilter, "kwx"},
                    {Kind::OpenOrCreate, kDdtFilter, "ddt"},
                    {Kind::Save, "*.*||", "kwx"}}
        << QString("chooser request 2: filter '%1', expected '*.*||'").arg(kKwxFilter);
    // "kwx" is a prefix of "kwx0", so this row passes only if the whole extension is compared.
    QTest::newRow("default extension")
        << Expected{{Kind::Open, kKwxFilter, "kwx0"},
                    {Kind::OpenOrCreate, kDdtFilter, "ddt"},
                    {Kind::Save, kKwxFilter, "kwx"}}
        << "chooser request 0: default extension 'kwx', expected 'kwx0'";
}

void DialogTestCaseTest::requestsAgainstATable() {
    QFETCH(Expected, expected);
    // QTEST compares the returned text with the row's "mismatch" column; a row without a
    // difference expects no text.
    QTEST(requestMismatch(kMade, expected), "mismatch");
}

QTEST_MAIN(DialogTestCaseTest)
#include "dialog_test_case_test.moc"
