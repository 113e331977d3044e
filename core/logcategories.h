#pragma once

#include <QLoggingCategory>

// One category per subsystem. Debug and info output is off unless enabled, for example with
// QT_LOGGING_RULES="netcfg.*.debug=true" (scripts/demo -v does this), so a normal run keeps the
// console quiet while every diagnostic text stays available.
Q_DECLARE_LOGGING_CATEGORY(lcDevice)    // device model, protocol, UDP and serial links
Q_DECLARE_LOGGING_CATEGORY(lcApp)       // the program, core services, common controls
Q_DECLARE_LOGGING_CATEGORY(lcManager)   // device panel, searches, register table export
Q_DECLARE_LOGGING_CATEGORY(lcConfig)    // configuration page, IO view, temperature plot
Q_DECLARE_LOGGING_CATEGORY(lcUpdate)    // update checks, downloads, firmware upgrades
Q_DECLARE_LOGGING_CATEGORY(lcAssistant) // Modbus assistant
