#pragma once

#include <QByteArray>
#include <QList>

#include "modbuscmd.h"

// Modbus RTU frames and parsed replies for test fixtures, framed without the code under test: the CRC-16/MODBUS
// here is the plain bitwise form (polynomial 0xA001 reflected, initial 0xFFFF), independent of
// the table-driven routine in device/.

inline quint16 testCrc16(const QByteArray& data)
{
    quint16 crc = 0xFFFF;
    for (char byte : data) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0xA001) : quint16(crc >> 1);
    }
    return crc;
}

// The bytes given in hex followed by their CRC, low byte first as on the wire.
inline QByteArray withCrc(QByteArray frame)
{
    const quint16 crc = testCrc16(frame);
    frame.append(char(crc & 0xFF));
    frame.append(char(crc >> 8));
    return frame;
}

inline QByteArray rtu(const char* hexWithoutCrc)
{
    return withCrc(QByteArray::fromHex(hexWithoutCrc));
}

// A text as the modules store it: two characters per register, the first in the high byte,
// padded with zero registers to count.
inline QList<quint16> textRegs(const QByteArray& text, int count)
{
    QList<quint16> regs;
    for (int i = 0; i < count; ++i) {
        const quint8 high = 2 * i < text.size() ? quint8(text.at(2 * i)) : 0;
        const quint8 low = 2 * i + 1 < text.size() ? quint8(text.at(2 * i + 1)) : 0;
        regs << quint16(high << 8 | low);
    }
    return regs;
}

// A read reply as ModbusCmd::parseReadReply hands it on; withFrame false stands for a failed parse.
inline ModbusCmdPacket parsedReply(quint16 start, quint16 count, const QList<quint16>& values,
                                   ModbusRegKind kind = MODBUS_HOLDING_REGISTERS, bool withFrame = true)
{
    ModbusCmdPacket packet;
    packet.slave = 1;
    packet.startReg = start;
    packet.regCount = count;
    packet.kind = kind;
    packet.values = values;
    if (withFrame)
        packet.frame = QByteArray::fromHex("0103"); // stands for a parsed reply; not looked into
    return packet;
}
