#include "singleapplication.h"
#include "toolmainwindow.h"

int main(int argc, char** argv)
{
    SingleApplication app(QStringLiteral("QUELT_NETCFG11"), argc, argv);
    if (app.isRunning()) {
        // Bring the running instance to the front; this start ends either way.
        app.sendMessage(QStringLiteral("raies"), 5000);
        return 0;
    }
    return ToolMainWindow::runWindows(app);
}
