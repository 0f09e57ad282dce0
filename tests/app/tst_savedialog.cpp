/*
 * Tests the rule that a save name takes the extension of the chosen filter, first as the pure
 * function WithFilterExtension over a table of names and filters, then through
 * QtPrompter::saveFileName driving a real modal QFileDialog. AnswerFileDialog queues a zero-delay
 * timer before the prompter call blocks in the dialog's modal loop, so the timer runs inside that
 * loop and picks folder, filter and name, then accepts. The replace test chains a second
 * zero-delay timer that answers the question raised during accept, then checks that the file
 * already there kept its bytes.
 */
#include "qtprompter.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Every save dialog of the program gives the name back with the extension
// of the filter chosen in it, so that the file is found again by the open
// dialog's filter.
class SaveDialogTest : public QObject {
    Q_OBJECT
private slots:
    void nameTakesTheChosenFiltersExtension_data();
    void nameTakesTheChosenFiltersExtension();
    void dialogGivesBackTheCompletedName_data();
    void dialogGivesBackTheCompletedName();
    void replacingTheCompletedFileIsAskedFirst();
};

// Each row gives a typed name, one filter string and the name expected back; the extension comes
// from the first pattern in the parentheses, so "CSV 檔 (*.csv)" turns "run" into "run.csv".
void SaveDialogTest::nameTakesTheChosenFiltersExtension_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("saved");
    const QString hdt = QStringLiteral("HDT檔(*.HDT)");
    const QString csv = QStringLiteral("CSV 檔 (*.csv)");
    QTest::newRow("read-all saved without extension")
        << "/home/op/gui_read" << hdt << "/home/op/gui_read.HDT";
    QTest::newRow("source file filter") << "gui_read"
                                        << "SRC檔(*.SRC)"
                                        << "gui_read.SRC";
    QTest::newRow("recording") << "run" << csv << "run.csv";
    QTest::newRow("traffic, filter without a space") << "line"
                                                     << "CSV 檔案(*.csv)"
                                                     << "line.csv";
    QTest::newRow("bare pattern") << "shot"
                                  << "*.png"
                                  << "shot.png";
    QTest::newRow("several patterns: the first") << "params"
                                                 << "參數檔 (*.HDT *.SRC)"
                                                 << "params.HDT";
    // Only a dot in the last path component counts as an extension, so the dot in "v1.2" does not
    // stop ".HDT" from being appended.
    QTest::newRow("dot in a folder name only")
        << "/data/v1.2/gui_read" << hdt << "/data/v1.2/gui_read.HDT";
    // A trailing dot is dropped before the extension goes on: "gui_read." gives "gui_read.HDT",
    // not "gui_read..HDT".
    QTest::newRow("trailing dot") << "gui_read." << hdt << "gui_read.HDT";
    // A leading dot is not an extension: ".run" becomes ".run.csv".
    QTest::newRow("hidden file name") << ".run" << csv << ".run.csv";
    // An extension already typed is kept as typed, whether it matches the filter in another case
    // or is a different one altogether.
    QTest::newRow("own extension, other case") << "gui_read.hdt" << hdt << "gui_read.hdt";
    QTest::newRow("any other extension kept") << "notes.txt" << csv << "notes.txt";
    QTest::newRow("two extensions kept") << "run.2026.csv" << hdt << "run.2026.csv";
    // Filters that match everything, and patterns with a wildcard in the extension, give no
    // extension to add, so the name comes back unchanged.
    QTest::newRow("all files *.*") << "gui_read"
                                   << "所有檔案(*.*)"
                                   << "gui_read";
    QTest::newRow("all files *") << "gui_read"
                                 << "所有檔案 (*)"
                                 << "gui_read";
    QTest::newRow("pattern with a wildcard") << "gui_read"
                                             << "Text (*.tx?)"
                                             << "gui_read";
    // An empty name stays empty rather than becoming a bare extension.
    QTest::newRow("no name") << "" << hdt << "";
}

void SaveDialogTest::nameTakesTheChosenFiltersExtension() {
    QFETCH(QString, name);
    QFETCH(QString, filter);
    QFETCH(QString, saved);
    QCOMPARE(WithFilterExtension(name, filter), saved);
}

namespace {

// Answers the modal file dialog the way a user does: picks a filter in its
// list, types a name and presses Save.
void AnswerFileDialog(const QString& folder, int filter, const QString& name,
                      const std::function<void()>& whenAsked = {}) {
    // A zero-delay timer fires only once an event loop runs, which here is the dialog's modal loop
    // inside saveFileName, so the dialog is the active modal widget; a failing QVERIFY returns
    // from this lambda only.
    QTimer::singleShot(0, [=] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->setDirectory(folder);
        auto* filters = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        QVERIFY(filters);
        // setCurrentIndex emits neither activated signal, while a user's pick emits both, so both
        // are emitted by hand.
        filters->setCurrentIndex(filter);
        emit filters->activated(filter);
        emit filters->textActivated(filters->itemText(filter));
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(edit);
        edit->setText(name);
        // Queued before accept so that it runs inside the modal loop of any question that
        // accepting opens.
        if (whenAsked)
            QTimer::singleShot(0, whenAsked);
        static_cast<QDialog*>(dialog)->accept();
        // A question answered No leaves the dialog open.
        if (dialog->isVisible())
            dialog->reject();
    });
}

// Dialog order gives index 0 to HDT, 1 to SRC and 2 to the match-all pattern, which the data rows
// below rely on.
const QString kParameterFilter = QStringLiteral("HDT檔(*.HDT);;SRC檔(*.SRC);;所有檔案(*.*)");

} // namespace

// Rows give the filter index picked, the name typed and the file name expected inside the chosen
// folder.
void SaveDialogTest::dialogGivesBackTheCompletedName_data() {
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    QTest::newRow("HDT") << 0 << "gui_read"
                         << "gui_read.HDT";
    QTest::newRow("SRC") << 1 << "gui_read"
                         << "gui_read.SRC";
    QTest::newRow("all files") << 2 << "gui_read"
                               << "gui_read";
    // A typed extension is kept even when it belongs to another filter than the one picked.
    QTest::newRow("typed with extension") << 0 << "gui_read.src"
                                          << "gui_read.src";
}

void SaveDialogTest::dialogGivesBackTheCompletedName() {
    QFETCH(int, filter);
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    // A fresh, empty folder for each row, so no replace question comes up.
    QTemporaryDir dir;
    QtPrompter prompter;
    AnswerFileDialog(dir.path(), filter, typed);
    // The prompter gives back the full path, the folder joined with the completed name.
    QCOMPARE(prompter.saveFileName(QStringLiteral("另存新檔"), kParameterFilter),
             dir.filePath(saved));
}

// The question about replacing a file names the file that will be written,
// not the name as typed.
void SaveDialogTest::replacingTheCompletedFileIsAskedFirst() {
    // The file exists only under the completed name, so the question can come only after ".HDT"
    // has been added to "gui_read".
    QTemporaryDir dir;
    QFile existing(dir.filePath(QStringLiteral("gui_read.HDT")));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("kept\r\n");
    existing.close();
    QtPrompter prompter;
    QString question;
    // The box is looked up when the second timer fires; with no question box up then, question
    // stays empty and the contains check fails.
    AnswerFileDialog(dir.path(), 0, QStringLiteral("gui_read"), [&question] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        question = box->text();
        // Answering No makes the prompter give back an empty name, and the file keeps its bytes.
        box->button(QMessageBox::No)->click();
    });
    QCOMPARE(prompter.saveFileName(QStringLiteral("另存新檔"), kParameterFilter), QString());
    QVERIFY2(question.contains(QStringLiteral("gui_read.HDT")), qPrintable(question));
    QVERIFY(existing.open(QIODevice::ReadOnly));
    QCOMPARE(existing.readAll(), QByteArray("kept\r\n"));
}

QTEST_MAIN(SaveDialogTest)
#include "tst_savedialog.moc"
