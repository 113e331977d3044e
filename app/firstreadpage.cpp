/*
 * Shows the terms of use and turns both automatic update checks on or off, depending on the button
 * pressed. The constructor picks the Chinese or English text from the stored language. Each button
 * writes the same flag value to the SoftAutoCheck and HardAutoCheck keys and then closes the
 * dialog.
 */
#include "firstreadpage.h"

#include "settingsstore.h"
#include "ui_firstreadpage.h"

namespace {
// The terms are shown as they stand in either language; they are not run through the translator.
const char* const kTermsCn =
    "<font size=4>"
    "欢迎使用本软件！使用前请仔细阅读以下条款。<br><br>"
    "<b>一、软件的使用</b><br><br>"
    "本软件是开源的设备配置工具。请在遵守法律法规的前提下使用本软件，"
    "并自行承担使用本软件所产生的责任。<br><br>"
    "<b>二、联网与自动更新</b><br><br>"
    "软件的更新服务需要连接互联网。经您同意后，软件将自动检查软件与设备固件的更新并自动下载；"
    "您可以随时在软件的设置中更改此项选择。<br><br>"
    "<b>三、隐私</b><br><br>"
    "软件在使用过程中不收集任何关于您的信息。<br><br>"
    "<b>四、免责声明</b><br><br>"
    "本软件按“原样”提供，不附带任何明示或暗示的保证，"
    "也不对其适用性、准确性、可靠性或完整性作任何保证。<br><br>"
    "使用本软件即表示您接受以上全部条款。点击下方“同意自动更新”将开启自动更新，"
    "点击“拒绝自动更新”将关闭自动更新。";

// English text of the terms, shown whenever the stored language is anything other than CN.
const char* const kTermsEn =
    "<font size=4>"
    "&nbsp;&nbsp;Welcome to this software! Please read the following terms carefully before use."
    "<br><br>"
    "<b>1. Use of the software</b><br><br>"
    "&nbsp;&nbsp;This software is an open-source device configuration tool. Use it in accordance "
    "with the law; you are responsible for the way you use it.<br><br>"
    "<b>2. Networking and automatic updates</b><br><br>"
    "&nbsp;&nbsp;The update service needs an Internet connection. With your consent the software "
    "checks for updates of itself and of the device firmware and downloads them automatically. "
    "You can change this choice at any time in the software's settings.<br><br>"
    "<b>3. Privacy</b><br><br>"
    "&nbsp;&nbsp;The software collects no information about you while you use it.<br><br>"
    "<b>4. Disclaimer</b><br><br>"
    "&nbsp;&nbsp;The software is provided \"as is\", without warranty of any kind, express or "
    "implied, and without any assurance as to its suitability, accuracy, reliability or "
    "completeness.<br><br>"
    "&nbsp;&nbsp;Using the software means that you accept all of these terms. The agree button "
    "below turns automatic updates on; the refuse button turns them off.";

// The flag values written to both check keys: pushButton writes kOpen and pushButton_2 writes
// kClose.
const char* const kOpen = "OPEN";
const char* const kClose = "CLOSE";
}

firstReadPage::firstReadPage(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::firstReadPage)
{
    ui->setupUi(this);  // also connects the on_<object>_<signal> slots by name
    // With the title bar's close and help buttons removed, the two buttons are the visible way
    // out, and each of them records a choice before closing.
    setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    // Only an exact CN selects the Chinese text; a missing key, which defaults to EN, or any other
    // value gives English.
    const bool chinese = readJsonValue(QStringLiteral("Language"), QStringLiteral("EN")).toString()
        == QLatin1String("CN");
    // The terms are UTF-8 byte strings in this source, so they are decoded with fromUtf8; the text
    // browser renders the HTML markup inside them.
    ui->textBrowser->setHtml(QString::fromUtf8(chinese ? kTermsCn : kTermsEn));
}

firstReadPage::~firstReadPage()
{
    delete ui;
}

void firstReadPage::on_pushButton_clicked()
{
    // Both keys always get the same value, so the tool and the firmware checks cannot be set apart
    // here.
    writeJsonValue(QStringLiteral("SoftAutoCheck"), QString::fromLatin1(kOpen));
    writeJsonValue(QStringLiteral("HardAutoCheck"), QString::fromLatin1(kOpen));
    // The dialog closes only after both writes, so the choice is already stored when the caller's
    // exec() returns.
    close();
}

void firstReadPage::on_pushButton_2_clicked()
{
    writeJsonValue(QStringLiteral("SoftAutoCheck"), QString::fromLatin1(kClose));
    writeJsonValue(QStringLiteral("HardAutoCheck"), QString::fromLatin1(kClose));
    close();
}
