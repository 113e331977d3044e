#pragma once

#include "deviceconstants.h"

// Where the update queries go and which file families they ask for.
namespace UpdateServer {

// The update server's base address (plain http, no path). It lies in the reserved .invalid
// domain, so that a build nobody configured never reaches a stranger's host; the environment
// variable below points the program (and the tests, at a server on 127.0.0.1) elsewhere.
constexpr char kDefaultBaseUrl[] = "http://update.quelt.invalid";
constexpr char kBaseUrlVariable[] = "NETCFG_UPDATE_URL";

// Model numbers in the file-name prefixes "FW-<number>-" of the three file families: the master's
// is the number in its model text ("QM9100" gives "9100"), the extension boards share one number,
// and this program's installer has its own.
constexpr const char* kMasterModelNumber = DeviceConstants::kMasterModelNumber1 + 2;
constexpr char kBoardModelNumber[] = "9500";
constexpr char kSoftwareModelNumber[] = "9800";

} // namespace UpdateServer
