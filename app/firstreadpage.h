#pragma once

#include <QDialog>

namespace Ui {
class firstReadPage;
}

// First-start dialog: shows the terms of use in the chosen language and records whether the
// user allows automatic update checks of the tool and of device firmware.
class firstReadPage : public QDialog
{
    Q_OBJECT
public:
    explicit firstReadPage(QWidget* parent = nullptr);
    ~firstReadPage() override;

private slots:
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();

private:
    Ui::firstReadPage* ui;
};
