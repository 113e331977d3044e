// The release-note dialog: what it shows for a master and for a board, and the answer it keeps.
#include "updatenote.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include "panelfixture.h"

using namespace panelfixture;

class tst_UpdateNote : public QObject
{
    Q_OBJECT

private slots:
    void shows_data();
    void shows();
    void answer_data();
    void answer();
};

void tst_UpdateNote::shows_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("masterFile");
    QTest::addColumn<QString>("slaveFile");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("note");

    // The model texts for a board and a master; from the rows, a type counts as a master only if
    // it contains "QM9" in upper case.
    const QString board = QStringLiteral("QLT-DI8DO8R");
    const QString master = QStringLiteral("QLT-QM9100-ETH");
    // The version comes from the digits after "V" in the master file name: V12 gives "1.2", but
    // V10 gives "1".
    QTest::newRow("master 12") << master << "QM9100-V12.qbin" << "DI8-V15.qbin" << "1.2" << "master note";
    QTest::newRow("master 10") << master << "QM9100-V10.qbin" << "DI8-V15.qbin" << "1" << "master note";
    // A board's version always keeps one decimal: V10 gives "1.0", and V15 gives "1.5".
    QTest::newRow("board 10") << board << "QM9100-V12.qbin" << "DI8-V10.qbin" << "1.0" << "slave note";
    QTest::newRow("board 15") << board << "QM9100-V12.qbin" << "DI8-V15.qbin" << "1.5" << "slave note";
    // The maker's series code is in every board's model text: it must not make a master.
    QTest::newRow("series code alone") << "QLT-AI8" << "QM9100-V12.qbin" << "AI8-V21.qbin" << "2.1"
                                       << "slave note";
    QTest::newRow("master code anywhere") << "X-QM9" << "QM9100-V12.qbin" << "" << "1.2" << "master note";
    // The lower-case type is taken as a board, so the empty slave file name yields "0.0".
    QTest::newRow("lower case is a board") << "qlt-qm9100-eth" << "QM9100-V12.qbin" << "" << "0.0"
                                           << "slave note";
    // A master falls back to "0" when its file name is empty or not numbered; a board with too
    // short a name falls back to "0.0".
    QTest::newRow("master without file") << master << "" << "" << "0" << "master note";
    QTest::newRow("master file not numbered") << master << "QM9100-Vab.qbin" << "" << "0" << "master note";
    QTest::newRow("board name too short") << board << "" << "x.qbin" << "0.0" << "slave note";
}

void tst_UpdateNote::shows()
{
    QFETCH(QString, type);
    QFETCH(QString, masterFile);
    QFETCH(QString, slaveFile);
    QFETCH(QString, version);
    QFETCH(QString, note);

    // Only the note for the detected kind is shown; the slave note is rich text, so its bold tags
    // must not reach the plain text.
    writeConfig({{"checkedType", type}, {"checkedFirmEdition", "V1.02"}, {"newMasterEdition", masterFile},
                 {"newSlaveEdition", slaveFile}, {"masterNote", "master note"}, {"slaveNote", "<b>slave</b> note"}},
                true);
    updateNote dialog(nullptr);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("提示"));
    // The title bar has no close button, so the answer comes from the dialog's own buttons, Escape
    // or an explicit close().
    QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
    const auto edit = [&dialog](const char* name) { return dialog.findChild<QLineEdit*>(QLatin1String(name)); };
    QCOMPARE(edit("equipTypeEdit")->text(), type);
    QCOMPARE(edit("oldFirmEdit")->text(), QStringLiteral("V1.02"));
    QCOMPARE(edit("newFirmEdit")->text(), version);
    auto* browser = dialog.findChild<QTextBrowser*>(QStringLiteral("textBrowser"));
    // Rich text is rendered, not shown as tags.
    QCOMPARE(browser->toPlainText(), note);
    auto* warning = dialog.findChild<QTextEdit*>(QStringLiteral("warningEdit"));
    QVERIFY(warning->toPlainText().contains(QStringLiteral("升级时请勿进行关闭程序")));
    // Every field is read-only, so the dialog can only show values, never change them.
    for (const char* name : {"equipTypeEdit", "oldFirmEdit", "newFirmEdit"})
        QVERIFY2(edit(name)->isReadOnly(), name);
    QVERIFY(browser->isReadOnly());
    QVERIFY(warning->isReadOnly());
}

void tst_UpdateNote::answer_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("confirmed");

    // Only the start button confirms; cancel, Escape and close all leave confirmed false.
    QTest::newRow("start") << "pushButton" << true;
    QTest::newRow("cancel") << "backButton" << false;
    QTest::newRow("escape") << "escape" << false;
    QTest::newRow("close") << "close" << false;
}

void tst_UpdateNote::answer()
{
    QFETCH(QString, how);
    QFETCH(bool, confirmed);

    updateNote dialog(nullptr);
    QVERIFY(!dialog.confirmed);
    // The 50 ms delay makes the action run inside exec()'s loop; with the dialog as context, the
    // call is dropped if the dialog is gone.
    QTimer::singleShot(50, &dialog, [&dialog, how] {
        if (how == QLatin1String("escape"))
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else if (how == QLatin1String("close"))
            dialog.close();
        else
            dialog.findChild<QPushButton*>(how)->click();
    });
    dialog.exec();
    QCOMPARE(dialog.confirmed, confirmed);
    // Each of the four answers ends exec() and hides the dialog.
    QVERIFY(!dialog.isVisible());
}

// QTEST_MAIN builds a full application, since the dialog is a widget.
QTEST_MAIN(tst_UpdateNote)
#include "tst_updatenote.moc"
