// The device panel's waits that are not device transactions (the manual firmware check, the pause
// after an accepted negotiation question) against the language switch, which deletes the panel:
// the switch must be refused while they wait, and the panel must come out of them intact.
#include <QAction>
#include <QComboBox>
#include <QPointer>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTcpServer>

#include "windowfixture.h"
#include "panelfixture.h"
#include "settingsstore.h"
#include "singleapplication.h"
#include "toolmainwindow.h"

namespace {

// Answers every modal message box: Yes where it offers Yes, otherwise closes it; keeps the texts.
class Boxes : public QObject
{
public:
    QStringList texts;
    std::function<void()> onQuestion;

    Boxes()
    {
        connect(&m_poll, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || !box->property("answered").isNull())
                return;
            box->setProperty("answered", true);
            texts << box->text();
            if (QAbstractButton* yes = box->button(QMessageBox::Yes)) {
                if (onQuestion)
                    onQuestion();
                yes->click();
            } else {
                box->done(QMessageBox::Ok);
            }
        });
        m_poll.start(20);
    }

private:
    QTimer m_poll;
};

} // namespace

class tst_PanelWaits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(fixture::provideTranslations());
        // The update server takes the connections on loopback and never answers: the check waits
        // its whole time.
        QVERIFY(m_silentServer.listen(QHostAddress::LocalHost));
        qputenv("NETCFG_UPDATE_URL", QStringLiteral("http://127.0.0.1:%1").arg(m_silentServer.serverPort()).toLatin1());
    }
    void init() { fixture::resetStores({{"PACTREAD", "YES"}, {"Language", "EN"}}); }

    void firmwareCheck()
    {
        ToolMainWindow window;
        window.show();
        QPointer<VUdpDeviceManager> panel = VUdpDeviceManager::instance();
        panelfixture::writeConfig({{"HardAutoCheck", "OPEN"}});
        Boxes boxes;
        QTimer::singleShot(300, &window, [&] { window.findChild<QAction*>("actionChinese")->trigger(); });

        QElapsedTimer clock;
        clock.start();
        panel->findChild<QPushButton*>(QStringLiteral("cheakNewEdition"))->click();
        QVERIFY(clock.elapsed() >= 1000);

        QVERIFY(!panel.isNull());
        QCOMPARE(boxes.texts, QStringList {"Please stop the automatic refresh first"});
        QVERIFY(!panel->busy);
        QVERIFY(readJsonValue("LanguageChaged").toString() != QStringLiteral("YES"));
        QCOMPARE(readJsonValue("HardAutoCheck").toString(), QStringLiteral("OPEN"));

        // A check while a search or transaction runs is refused; it holds nothing.
        panel->busy = true;
        const int firstLog = panelfixture::logCount();
        panel->findChild<QPushButton*>(QStringLiteral("cheakNewEdition"))->click();
        QCOMPARE(panelfixture::textsSince(firstLog), QStringList {"Busy"});
        QVERIFY(panel->busy);
        panel->busy = false;
    }

    void negotiationQuestion()
    {
        ToolMainWindow window;
        window.show();
        QPointer<VUdpDeviceManager> panel = VUdpDeviceManager::instance();
        SocketPellaxioMaster* master = panelfixture::makeMaster("QLT-QM9100-ETH", "1.0", "10.0.0.1", {"1.0"});
        master->regMap[QStringLiteral("REG_MAP_KEY_DEV_PEND_NEGOTIATED")].values = {1};
        panel->loadedMasters.append(master);
        panel->addDeviceItem(master);
        // No network card: the negotiation and the search after it stop at once.
        panel->findChild<QComboBox*>(QStringLiteral("comboBox"))->setCurrentIndex(1);
        Boxes boxes;
        boxes.onQuestion = [&] {
            QTimer::singleShot(300, &window, [&] { window.findChild<QAction*>("actionChinese")->trigger(); });
        };

        panel->onItemPressed(panelfixture::tree(panel)->topLevelItem(0), 0);

        QVERIFY(!panel.isNull());
        QCOMPARE(boxes.texts.size(), 2);
        QCOMPARE(boxes.texts.at(1), QStringLiteral("Please stop the automatic refresh first"));
        QVERIFY(!panel->busy);
        QCOMPARE(panelfixture::tree(panel)->topLevelItemCount(), 0); // the search ran after the pause
        QVERIFY(readJsonValue("LanguageChaged").toString() != QStringLiteral("YES"));
    }

private:
    QTcpServer m_silentServer;
};

int main(int argc, char** argv)
{
    SingleApplication app(QStringLiteral("tst_panelwaits"), argc, argv);
    tst_PanelWaits test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_panelwaits.moc"
