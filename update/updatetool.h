#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "udpfirmwaretransfer.h"

class AbsSocketDeviceInfo;
class CUdpSocket;
class QTimer;
class QTreeWidgetItem;
class UDPDevCtrUnited;

namespace Ui {
class UpdateTool;
}

// The network firmware upgrade window "设备网络升级助手": the user picks a firmware file, searches
// the chosen card for masters (with their boards) and for modules left in their boot loader,
// clicks one and upgrades it over UDP. It does its own search, apart from the device panel's
// tree, but through the panel's network link and socket, which it binds and closes itself.
// The search and the transfer run inside their buttons' slots; a second press stops them.
class UpdateTool : public QWidget
{
    Q_OBJECT

public:
    explicit UpdateTool(QWidget* parent = nullptr);
    ~UpdateTool() override;

    // The reply check of the transfer: the code of a 9-byte reply from targetMac, else -1.
    int parseBootReply(const QByteArray& payload);
    int setTargetMac(const quint8* mac);

    // Set during a transfer and for the stop press that ends it; one transfer runs at a time.
    static bool upgradeRunning;
    static bool upgradeStopRequested;

    QTreeWidgetItem* selectedItem = nullptr;
    bool isUpgrading = false;
    // Local network card address for the window's UDP work; the main window refuses to show
    // the window while it is empty.
    QString LocaIp;
    // Waits of the transfer and of each information read of a found master (send-and-wait steps).
    UdpFirmwareTransfer::Waits waits;
    int infoReadSteps = 2000;

private slots:
    void on_updateDeviceList_clicked();
    void on_selectFirmwareBtn_clicked();
    void on_updateBtn_clicked();
    void delay_ms(qlonglong time);
    void updataSerchDeviceHander(QString ip, int port, QByteArray payload);
    void on_deviceListWidget_itemClicked(QTreeWidgetItem* item, int column);
    void SerchTimer_Tick();
    void ReTranslateLanguage();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void initDeviceTree();
    QTreeWidgetItem* addMasterItem(AbsSocketDeviceInfo* device, const QString& model, const QString& version);
    void addModuleItems(QTreeWidgetItem* parent, const QStringList& models, const QStringList& versions);
    // Takes the device panel's link and socket (the panel may have been rebuilt since).
    UDPDevCtrUnited* link();
    // Refuses, with the panel's reason, while the device panel monitors or waits for a device.
    bool panelIdle();
    // The found device an item's user role names; null when it is none of them.
    AbsSocketDeviceInfo* deviceOf(const QTreeWidgetItem* item) const;
    // Empties the tree and the selection and disposes of the devices found so far.
    void clearFound();
    void finishUpgrade();
    void showUpgradeText(const QString& text);

    Ui::UpdateTool* ui;
    CUdpSocket* udpSocket = nullptr;
    quint8 targetMac[6] = {0, 0, 0, 0, 0, 0};
    QList<AbsSocketDeviceInfo*> foundDevices;
    QTimer* searchTimer = nullptr;
    bool stopSearch = false;

    QPointer<UDPDevCtrUnited> m_link;
    // A search loop is running (it may be winding down after a stop press or a close).
    bool m_searchRunning = false;
    // The window was closed during a search: the loop ends without finishing its round.
    bool m_endRoundNow = false;
    // Counts closes, so that a master read while the window closed is not listed afterwards.
    int m_closeCount = 0;
};
