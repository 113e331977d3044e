/*
 * Filters the system's serial ports by a per-platform naming rule and reads back the port a combo
 * box names. On platforms that accept typed paths, an unlisted device path can also be typed in.
 */
#include "serialportnames.h"

#include <QComboBox>

bool SerialPortNames::isListed(const QString& portName)
{
#ifdef Q_OS_WIN
    // The prefix test is case-sensitive, so a name such as "com3" is not listed.
    return portName.startsWith(QLatin1String("COM"));
#else
    return !portName.isEmpty();
#endif
}

QList<QSerialPortInfo> SerialPortNames::listedPorts()
{
    QList<QSerialPortInfo> listed;
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& port : ports) {
        if (isListed(port.portName()))
            listed << port;
    }
    return listed;
}

QStringList SerialPortNames::listedNames()
{
    QStringList names;
    for (const QSerialPortInfo& port : listedPorts())
        names << port.portName();
    return names;
}

bool SerialPortNames::acceptsTypedPath()
{
#ifdef Q_OS_WIN
    return false;
#else
    return true;
#endif
}

void SerialPortNames::preparePortField(QComboBox* box)
{
    box->setEditable(acceptsTypedPath());
    if (box->isEditable())
        box->setInsertPolicy(QComboBox::NoInsert); // a typed path must not turn into an item
}

QString SerialPortNames::chosenPort(const QComboBox* box)
{
    const int index = box->currentIndex();
    // Equal texts mean the user did not type over the current item.
    if (index >= 0 && box->itemText(index) == box->currentText()) {
        const QString name = box->itemData(index).toString();
        // An item added without data falls back to its visible text.
        return name.isEmpty() ? box->itemText(index) : name;
    }
    // A typed " /dev/pts/4 " gives "/dev/pts/4". A non-editable box with no current item gives an
    // empty name.
    return box->isEditable() ? box->currentText().trimmed() : QString();
}
