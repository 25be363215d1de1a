/*
 * Gives each dialog test a temporary folder and turns the log of chooser requests into a readable
 * first difference. init() must have run before the path and folder helpers are used, because they
 * dereference the directory it creates and cleanup() drops. A test can take filesInFolder() before
 * and after a run and compare names and bytes with one ==. requestMismatch() only builds the text;
 * expectRequests() makes a test failure of it.
 */
#include "dialog_test_case.h"

#include "tests/support/kwx_builder.h"

#include <QDir>
#include <QtTest>

namespace kwx::app::test {

QString kindName(ScriptedFileChooser::Kind kind) {
    switch (kind) {
        case ScriptedFileChooser::Kind::Open: return QStringLiteral("Open");
        case ScriptedFileChooser::Kind::OpenOrCreate: return QStringLiteral("OpenOrCreate");
        case ScriptedFileChooser::Kind::OpenMany: return QStringLiteral("OpenMany");
        case ScriptedFileChooser::Kind::Save: return QStringLiteral("Save");
    }
    // Reached only by a value outside the enumerators; the number is shown instead.
    return QStringLiteral("kind %1").arg(static_cast<int>(kind));
}

QString requestMismatch(const QList<ScriptedFileChooser::Request>& requests,
                        const QList<ExpectedRequest>& expected) {
    // Compared first, so that one index is valid for both lists in the loop below.
    if (requests.size() != expected.size()) {
        return QStringLiteral("%1 chooser requests, expected %2")
            .arg(requests.size())
            .arg(expected.size());
    }
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const ScriptedFileChooser::Request& actual = requests[i];
        const ExpectedRequest& wanted = expected[i];
        // The index counts from 0, so a difference in the second request reads "chooser request 1:
        // ...".
        const QString request = QStringLiteral("chooser request %1: ").arg(i);
        if (actual.kind != wanted.kind) {
            return request + QStringLiteral("kind %1, expected %2")
                                 .arg(kindName(actual.kind), kindName(wanted.kind));
        }
        if (actual.request.filter != wanted.filter) {
            return request + QStringLiteral("filter '%1', expected '%2'")
                                 .arg(actual.request.filter, wanted.filter);
        }
        if (actual.request.defaultExtension != wanted.defaultExtension) {
            return request + QStringLiteral("default extension '%1', expected '%2'")
                                 .arg(actual.request.defaultExtension, wanted.defaultExtension);
        }
    }
    return {};
}

void expectRequests(const QList<ScriptedFileChooser::Request>& requests,
                    const QList<ExpectedRequest>& expected) {
    const QString mismatch = requestMismatch(requests, expected);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

QString DialogTestCase::path(const QString& name) const { return temp_->filePath(name); }

std::string DialogTestCase::stdPath(const QString& name) const { return path(name).toStdString(); }

// QTemporaryDir::path() has no closing slash, while data paths look like "/rec/day1/".
QString DialogTestCase::folder() const { return temp_->path() + QStringLiteral("/"); }

std::map<QString, std::vector<uint8_t>> DialogTestCase::filesInFolder(const QString& except) const {
    std::map<QString, std::vector<uint8_t>> files;
    // QDir::Files leaves out subfolders, so output written into one would not be noticed.
    for (const QString& name : QDir(temp_->path()).entryList(QDir::Files)) {
        if (name != except) files[name] = kwx::test::readFileBytes(stdPath(name));
    }
    return files;
}

void DialogTestCase::init() {
    temp_ = std::make_unique<QTemporaryDir>();
    QVERIFY2(temp_->isValid(), qPrintable(temp_->errorString()));
}

// Destroying the QTemporaryDir also deletes the folder and what the test wrote there.
void DialogTestCase::cleanup() { temp_.reset(); }

}  // namespace kwx::app::test
