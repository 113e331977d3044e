#pragma once

#include <QString>

class SocketPellaxioMaster;

// Export of a master's IO register address table to an .xlsx workbook: every DI, DO, AI and AO
// channel of every extension board, by its port number on the board and by its running number
// over the whole master, with the Modbus address of the register that carries it. Built only from
// the values already held by the device objects; nothing is sent to the device.

// The workbook's texts in Chinese, or in English when english is set. false for a null master,
// a cancelled file choice (cancelled, when given, is then set) or a workbook that was not written.
bool exportAddrTable(SocketPellaxioMaster* master, bool english, bool* cancelled = nullptr);
// Ask for the file name (".xlsx" added when it lacks it), write the workbook (replacing an
// existing file, which the save dialog asks about) and keep the busy view up a moment. false when the user cancelled or the
// workbook could not be written.
bool exportAddrTableCn(SocketPellaxioMaster* master, bool* cancelled = nullptr);
bool exportAddrTableEn(SocketPellaxioMaster* master, bool* cancelled = nullptr);

// "0x3e8" -> "0x03e8": zeros after the first two characters up to six characters in all.
QString padAddrText(QString text);

// Where the file name comes from; an empty name means the user cancelled. The program asks with
// the save dialog; tests set their own. nullptr restores the dialog.
using ExportFileNameAsker = QString (*)();
void setExportFileNameAsker(ExportFileNameAsker asker);
