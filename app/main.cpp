/*
 * Starts the tool once per user. A later start asks the running instance to come to the front and
 * exits; the first start loads its resources and style sheet, then runs main windows until one
 * ends for good.
 */
#include "appresources.h"
#include "singleapplication.h"
#include "toolmainwindow.h"

#include <QFile>
#include <QIcon>

int main(int argc, char** argv)
{
    SingleApplication app(QStringLiteral("QUELT_NETCFG11"), argc, argv);
    if (app.isRunning()) {
        // Bring the running instance to the front; this start ends either way.
        app.sendMessage(QStringLiteral("raies"), 5000);
        return 0;
    }
    initAppResources();
    app.setWindowIcon(QIcon(QStringLiteral(":/images/images2/Quelt_LOGO.png")));
    QFile style(QStringLiteral(":/style/app.qss"));
    // A style sheet that cannot be opened is skipped, and the tool starts with the default look.
    if (style.open(QIODevice::ReadOnly | QIODevice::Text))
        app.setStyleSheet(QString::fromUtf8(style.readAll()));
    return ToolMainWindow::runWindows(app);
}
