#include "logcategories.h"

// Warnings and above still reach the console by default; debug and info wait to be enabled.
Q_LOGGING_CATEGORY(lcDevice, "netcfg.device", QtWarningMsg)
Q_LOGGING_CATEGORY(lcApp, "netcfg.app", QtWarningMsg)
Q_LOGGING_CATEGORY(lcManager, "netcfg.manager", QtWarningMsg)
Q_LOGGING_CATEGORY(lcConfig, "netcfg.config", QtWarningMsg)
Q_LOGGING_CATEGORY(lcUpdate, "netcfg.update", QtWarningMsg)
Q_LOGGING_CATEGORY(lcAssistant, "netcfg.assistant", QtWarningMsg)
