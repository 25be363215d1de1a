#pragma once
// The common ground of the dialog tests: a fresh folder for each test
// function (and each data row), and the file choosers' requests checked as a
// table.
//
//   class MergeFilesDlgTest : public DialogTestCase {
//       Q_OBJECT
//   private slots:
//       void browseOutput();
//   };
//
//   void MergeFilesDlgTest::browseOutput() {
//       TestDialogContext t;
//       t.files.answer(path("out.kwx"));
//       ...
//       expectRequests(t.files.requests, {{Kind::Save, kKwxFilter, "kwx"}});
//   }
//
// Qt Test looks init() and cleanup() up through the meta-object, so the base's
// slots run for every derived class that declares none of its own. A class
// that needs its own init() calls DialogTestCase::init() first.

#include "app_test_doubles.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kwx::app::test {

// The filters of the recording files the choosers offer.
inline const QString kKwxFilter =
    QStringLiteral("Corvane Files (*.kwx)|*.kwx|All Files (*.*)|*.*||");
inline const QString kDdtFilter =
    QStringLiteral("Corvane Files (*.ddt)|*.ddt|All Files (*.*)|*.*||");

struct ExpectedRequest {
    ScriptedFileChooser::Kind kind;
    QString filter;
    QString defaultExtension;
};

QString kindName(ScriptedFileChooser::Kind kind);

// Empty when there are as many requests as expected, each with its kind,
// filter and default extension; otherwise what differs first, with the
// request's index.
QString requestMismatch(const QList<ScriptedFileChooser::Request>& requests,
                        const QList<ExpectedRequest>& expected);

// The same as a check: a failure names the request's index.
void expectRequests(const QList<ScriptedFileChooser::Request>& requests,
                    const QList<ExpectedRequest>& expected);

class DialogTestCase : public QObject {
    Q_OBJECT

protected:
    // `name` in the test's folder.
    QString path(const QString& name) const;
    std::string stdPath(const QString& name) const;
    // The folder as a data path: with the closing slash.
    QString folder() const;
    // The files in the folder, by name, with their bytes; `except` left out.
    std::map<QString, std::vector<uint8_t>> filesInFolder(const QString& except = {}) const;

protected slots:
    void init();
    void cleanup();

private:
    std::unique_ptr<QTemporaryDir> temp_;
};

}  // namespace kwx::app::test
