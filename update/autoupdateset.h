#pragma once

#include <QWidget>

namespace Ui {
class autoupdateset;
}

// The update settings window: the download folder ("SavePath"), the two automatic-check switches
// ("SoftAutoCheck", "HardAutoCheck") and a manual check for a newer installer of this program.
// Every slot reads the settings afresh; the window keeps no state of its own but whether its
// manual check is running.
class autoupdateset : public QWidget
{
    Q_OBJECT

public:
    explicit autoupdateset(QWidget* parent = nullptr);
    ~autoupdateset() override;

public slots:
    void on_savepathbutton_clicked();
    void on_SoftAutoCheck_stateChanged(int arg1);
    void on_HardAutoCheck_stateChanged(int arg1);
    bool fileExistsInDirectory(QString directoryPath, QString fileName);
    void on_checknewedition_clicked();

private:
    Ui::autoupdateset* ui;
    bool checking = false;
};
