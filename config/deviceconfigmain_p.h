#pragma once
// What the files of the configuration page (deviceconfigmain*.cpp) share: the view buttons'
// styles, the log pane's levels, the analog range texts and reading one value of a register map.

#include <QtGlobal>

#include "absmodbusdeviceinfo.h"
#include "logooutput.h"

namespace ConfigPage {

inline constexpr const char* kActiveStyle =
    "QPushButton{background-color:#3c6cfe;border:0px;border-radius:5px;color:#ffffff;font-size:12pt;}";
inline constexpr const char* kInactiveStyle =
    "QPushButton{background-color:#eef2f5;border:0px;border-radius:5px;color:#000000;font-size:12pt;}";

enum LogLevel { LogError = 0, LogWarning = 1, LogInfo = 2 };

inline void logLine(const QString& text, int level)
{
    logoOutput::instance()->append(text, level);
}

// The analog range codes and their texts; a code is its index.
inline constexpr const char* kRangeTexts[] = {
    QT_TRANSLATE_NOOP("deviceConfigMain", "0-20mA"),    QT_TRANSLATE_NOOP("deviceConfigMain", "4-20mA"),
    QT_TRANSLATE_NOOP("deviceConfigMain", "-20-+20mA"), QT_TRANSLATE_NOOP("deviceConfigMain", "0-5V"),
    QT_TRANSLATE_NOOP("deviceConfigMain", "-5-+5V"),    QT_TRANSLATE_NOOP("deviceConfigMain", "0-10V"),
    QT_TRANSLATE_NOOP("deviceConfigMain", "-10-+10V"),
};

// Value i of key, when the map holds it.
inline bool regValue(const AbsModbusDeviceInfo* dev, const char* key, int i, quint16* value)
{
    const auto it = dev->regMap.constFind(QLatin1String(key));
    if (it == dev->regMap.constEnd() || i < 0 || i >= it->values.size())
        return false;
    *value = it->values.at(i);
    return true;
}

// Channels of a kind that both the board and the table (or widget list) have.
inline int rowsFor(int count, int rows)
{
    return qBound(0, count, rows);
}

} // namespace ConfigPage
