#pragma once

#include <QByteArray>

// Modbus RTU frames for test fixtures, framed without the code under test: the CRC-16/MODBUS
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
