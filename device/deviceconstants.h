#pragma once

// Fixed values the module firmware and this tool must agree on; every subsystem takes them from
// here. The simulator in tests/sim keeps copies of its own, so that it shares no code with the tool.

namespace DeviceConstants {

// UDP ports of the configuration protocol.
constexpr int kDevicePort = 1901;
constexpr int kLocalPort = 1902;

// The search datagram is this 15-character ASCII text written twice (30 bytes, no header).
constexpr char kSearchText[] = "QLT-NETCFG-SRCH";
// Devices in their boot loader answer this 17-character text, also written twice (34 bytes).
constexpr char kBootSearchText[] = "QLT-BOOT-SEARCH01";

// The body of the UDP boot request 0xFE07.
constexpr char kBootWord[] = "jmzpv";

// Search-reply type codes.
constexpr int kTypeMaster = 21;
constexpr int kTypeBoot = 255;

// A master's firmware text holds one of these model numbers; the serial probe relies on it.
constexpr char kMasterModelNumber1[] = "QM9100";
constexpr char kMasterModelNumber2[] = "QM9200";
constexpr char kMasterSeriesCode[] = "QM9"; // in every master's model text and in no board's

// Series text reported by every master.
constexpr char kMasterSeriesName[] = "RV-Series";
// The maker's three-character product series code found in module model texts.
constexpr char kMakerSeriesCode[] = "QLT";

} // namespace DeviceConstants
