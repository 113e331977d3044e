#pragma once

#include <QList>
#include <QSerialPortInfo>
#include <QString>

class QComboBox;

// Which serial ports the port fields list, and how a chosen port is read back. One rule for every
// window that opens a port (search settings, Modbus assistant, serial upgrade):
// - Windows names its ports COM1, COM2, ...: only those are listed, and only they can be chosen.
// - Elsewhere every port the system reports is listed (ttyS, ttyUSB, ttyACM, ...), and the field
//   also takes a typed device path: ptys and some adapters are never reported by the system.
class SerialPortNames
{
public:
    SerialPortNames() = delete;

    static bool isListed(const QString& portName);
    // The system's ports that pass isListed, in the order the system reports them.
    static QList<QSerialPortInfo> listedPorts();
    // Their names only.
    static QStringList listedNames();
    // Whether a port field accepts a typed device path.
    static bool acceptsTypedPath();

    // Makes a port combo box editable where a typed path is accepted.
    static void preparePortField(QComboBox* box);
    // The port a combo box names: the current item's data (its system name), or its text when it
    // has none; a text typed over the items is taken as it stands (trimmed).
    static QString chosenPort(const QComboBox* box);
};
