#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

namespace Ui {
class interConfig;
}

// How a serial search reaches the modules: the line settings (QSerialPort's own codes) and the
// Modbus addresses to scan, first to last inclusive.
struct SerialSearchSettings {
    QString portName;
    qint32 baud = 0;
    qint32 dataBits = 0;
    qint32 stopBits = 0;
    qint32 parity = 0;
    qint32 timeoutMs = 0;
    quint32 addrStart = 0;
    quint32 addrEnd = 0;
};

// The search settings dialog of the device panel. It edits the search keys of m_config.json; the
// search itself never looks at the widgets, only at the two readers below, which carry defaults
// of their own.
class interConfig : public QWidget
{
    Q_OBJECT
public:
    explicit interConfig(QWidget* parent = nullptr);
    ~interConfig() override;

    // 0 serial page, 1 network page.
    void setInterfacePage(int index);
    // Empty for a broadcast search, else the IPv4 text of the one device to ask.
    QString netSearchConfig() const;
    // Both addresses lie in 1..255; a last address below the first scans nothing. The reply
    // timeout lies in the dialog's own range, 50 to 65535 ms.
    SerialSearchSettings serialSearchConfig() const;

    // A dotted IPv4 address in its plain form: four decimal parts of 0..255, leading zeros dropped
    // ("192.168.001.010" gives "192.168.1.10"); empty for anything else.
    static QString normalizedIpv4(const QString& text);

public slots:
    void refreshPortList();

signals:
    void interfaceConfig_confirmed(QStringList config);

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void on_pushButton_2_clicked();
    void on_pushButton_clicked();

private:
    void fillLists();
    void makeConnections();
    void loadSettings();
    void storeSettings();

    const QString keyPortName = QStringLiteral("ConfigPortName");
    const QString keyBaudrate = QStringLiteral("ConfigBaudrate");
    const QString keyDatabits = QStringLiteral("ConfigDatabits");
    const QString keyStopbits = QStringLiteral("ConfigStopbits");
    const QString keyParity = QStringLiteral("ConfigParity");
    const QString keyPortTimeout = QStringLiteral("ConfigPortTimeout");
    const QString keyAddrRange = QStringLiteral("ConfigSerialSerchAddr_Range");
    const QString keyAddrStatic = QStringLiteral("ConfigSerialSerchAddr_Static");
    const QString keySerialMode = QStringLiteral("ConfigSerialSerchMod");
    const QString keyNetMode = QStringLiteral("ConfigNetSerchMod");
    const QString keyNetTarIp = QStringLiteral("ConfigNetTarIP");

    Ui::interConfig* ui;
};
