#pragma once

#include <QWidget>

namespace Ui {
class autoupdateset;
}

// The update settings window: download folder and the two automatic-check switches.
class autoupdateset : public QWidget
{
    Q_OBJECT

public:
    explicit autoupdateset(QWidget* parent = nullptr);
    ~autoupdateset() override;

private:
    Ui::autoupdateset* ui;
};
