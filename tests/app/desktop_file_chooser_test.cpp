// The desktop's file choosers as a user drives them: a name typed into Qt's
// own chooser and Return pressed. Any box the chooser puts up on the way (a
// complaint about a missing file, a question about overwriting) is recorded
// and answered with its escape button.

#include "app/file_chooser.h"
#include "app/file_filters.h"

#include "app_test_doubles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <optional>

using kwx::app::DesktopFileChooser;
using kwx::app::FileRequest;

namespace {

enum class Chooser { Open, OpenOrCreate, Save };

struct Outcome {
    std::optional<QString> chosen;
    QStringList boxes;       // the texts of the boxes that came up
    bool qtChooser = false;  // Qt's own chooser came up and took the name
};

Outcome typeIntoChooser(Chooser chooser, const QString& typed) {
    Outcome outcome;
    QTimer boxCloser;
    QObject::connect(&boxCloser, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            outcome.boxes << box->text();
            box->close();
        }
    });
    kwx::app::test::whenModalOpens([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog) return;
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!edit) return;
        outcome.qtChooser = true;
        edit->setFocus();
        edit->setText(typed);
        boxCloser.start(10);
        QTest::keyClick(edit, Qt::Key_Return);
        boxCloser.stop();
    });
    DesktopFileChooser files;
    const FileRequest request{QString::fromLatin1(kwx::app::kDdtFilter),
                              QString::fromLatin1(kwx::app::kDdtExtension)};
    switch (chooser) {
        case Chooser::Open: outcome.chosen = files.chooseFileToOpen(nullptr, request); break;
        case Chooser::OpenOrCreate:
            outcome.chosen = files.chooseFileToOpenOrCreate(nullptr, request);
            break;
        case Chooser::Save: outcome.chosen = files.chooseFileToSave(nullptr, request); break;
    }
    return outcome;
}

}  // namespace

Q_DECLARE_METATYPE(Chooser)

class DesktopFileChooserTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void typedNames_data();
    void typedNames();

private:
    std::unique_ptr<QTemporaryDir> temp_;
    QString previousDirectory_;
};

void DesktopFileChooserTest::init() {
    temp_ = std::make_unique<QTemporaryDir>();
    QVERIFY(temp_->isValid());
    QFile existing(temp_->filePath(QStringLiteral("old.ddt")));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("kept");
    existing.close();
    // The choosers start in the current directory.
    previousDirectory_ = QDir::currentPath();
    QVERIFY(QDir::setCurrent(temp_->path()));
}

void DesktopFileChooserTest::cleanup() { QDir::setCurrent(previousDirectory_); }

void DesktopFileChooserTest::typedNames_data() {
    QTest::addColumn<Chooser>("chooser");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen");  // file name in the folder; empty: nothing chosen
    QTest::addColumn<int>("boxes");

    // The output chooser of the extraction: any name, never a question.
    QTest::newRow("open or create, new name") << Chooser::OpenOrCreate << "new.ddt"
                                              << "new.ddt" << 0;
    QTest::newRow("open or create, default extension") << Chooser::OpenOrCreate << "new"
                                                       << "new.ddt" << 0;
    QTest::newRow("open or create, existing file") << Chooser::OpenOrCreate << "old.ddt"
                                                   << "old.ddt" << 0;
    // The others as they were: open wants an existing file, save asks first.
    QTest::newRow("open, existing file") << Chooser::Open << "old.ddt"
                                         << "old.ddt" << 0;
    QTest::newRow("open, new name") << Chooser::Open << "new.ddt"
                                    << "" << 1;
    QTest::newRow("save, new name") << Chooser::Save << "new.ddt"
                                    << "new.ddt" << 0;
    QTest::newRow("save, existing file, not replaced") << Chooser::Save << "old.ddt"
                                                       << "" << 1;
}

void DesktopFileChooserTest::typedNames() {
    QFETCH(Chooser, chooser);
    QFETCH(QString, typed);
    QFETCH(QString, chosen);

    const Outcome outcome = typeIntoChooser(chooser, typed);
    QVERIFY(outcome.qtChooser);
    QTEST(int(outcome.boxes.size()), "boxes");
    if (chosen.isEmpty()) {
        QCOMPARE(outcome.chosen, std::nullopt);
    } else {
        QVERIFY(outcome.chosen);
        QCOMPARE(QFileInfo(*outcome.chosen).absoluteFilePath(),
                 QFileInfo(temp_->filePath(chosen)).absoluteFilePath());
    }
    // Choosing creates nothing and leaves an existing file alone.
    QVERIFY(!QFile::exists(temp_->filePath(QStringLiteral("new.ddt"))));
    QFile existing(temp_->filePath(QStringLiteral("old.ddt")));
    QVERIFY(existing.open(QIODevice::ReadOnly));
    QCOMPARE(existing.readAll(), QByteArray("kept"));
}

QTEST_MAIN(DesktopFileChooserTest)
#include "desktop_file_chooser_test.moc"
