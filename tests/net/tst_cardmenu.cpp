// The network-card menu on a veth card of the test's own namespace: choosing an entry hands its
// address to the panel and both upgrade windows and stores the card's name part; the next window
// finds the card again by that name and takes its current address.
#include <QAction>
#include <QMenu>
#include <QProcess>

#include "../gui/windowfixture.h"
#include "toolmainwindow.h"
#include "updatebarshow.h"
#include "updatetool.h"
#include "vudpdevicemanager.h"

using namespace fixture;

namespace {

bool ip(const QString& args)
{
    return QProcess::execute("ip", args.split(' ')) == 0;
}

QStringList entries(ToolMainWindow& window)
{
    QStringList texts;
    for (QAction* action : window.findChild<QMenu*>("menu_2")->actions())
        texts << action->text();
    return texts;
}

// Menu title, the two windows' LocaIp and the panel's local address.
QStringList chosen(ToolMainWindow& window)
{
    return {window.findChild<QMenu*>("menu_2")->title(), topLevel<UpdateTool>().value(0)->LocaIp,
            topLevel<updateBarShow>().value(0)->LocaIp, VUdpDeviceManager::instance()->localIp};
}

} // namespace

class tst_CardMenu : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(ip("link add vt0 type veth peer name vt1"));
        QVERIFY(ip("addr add 10.77.1.1/24 dev vt0"));
        QVERIFY(ip("addr add 10.77.2.1/24 dev vt0"));
        QVERIFY(provideTranslations());
        resetStores();
    }

    void chooseAndRestore()
    {
        {
            ToolMainWindow window;
            QCOMPARE(entries(window), (QStringList {"vt0->ip.addr:10.77.1.1", "vt0->ip.addr:10.77.2.1"}));
            QCOMPARE(chosen(window), (QStringList {"Network Card", "", "", ""}));

            window.findChild<QMenu*>("menu_2")->actions().at(1)->trigger();
            QCOMPARE(chosen(window), (QStringList {"vt0->ip.addr:10.77.2.1", "10.77.2.1", "10.77.2.1", "10.77.2.1"}));
            QCOMPARE(readConfig().value("UserChosenETHCard").toString(), QString("vt0->"));

            BoxCatcher box;
            window.findChild<QAction*>("actionupdateToolWidget")->trigger();
            QCOMPARE(box.seen, 0);
            QVERIFY(topLevel<UpdateTool>().at(0)->isVisible());
            topLevel<UpdateTool>().at(0)->hide();
        }
        {
            // The card is known by name: its first entry in list order is taken.
            ToolMainWindow window;
            QCOMPARE(chosen(window), (QStringList {"vt0->ip.addr:10.77.1.1", "10.77.1.1", "10.77.1.1", "10.77.1.1"}));
        }
        QVERIFY(ip("addr del 10.77.1.1/24 dev vt0"));
        QVERIFY(ip("addr del 10.77.2.1/24 dev vt0"));
        QVERIFY(ip("addr add 10.77.5.1/24 dev vt0"));
        {
            ToolMainWindow window;
            QCOMPARE(chosen(window), (QStringList {"vt0->ip.addr:10.77.5.1", "10.77.5.1", "10.77.5.1", "10.77.5.1"}));
        }
        writeConfig({{"PACTREAD", "YES"}, {"UserChosenETHCard", "eth9->"}});
        delete VUdpDeviceManager::instance();
        {
            ToolMainWindow window;
            QCOMPARE(chosen(window), (QStringList {"Network Card", "", "", ""}));
        }
    }
};

QTEST_MAIN(tst_CardMenu)
#include "tst_cardmenu.moc"
