#pragma once

#include <QDialog>

namespace Ui {
class updateNote;
}

// The confirmation before a per-device firmware upgrade: the module's model and current
// firmware, the newest downloaded firmware for its kind with that firmware's release note, and a
// warning. Everything comes from the settings file as it is when the dialog is made.
class updateNote : public QDialog
{
    Q_OBJECT

public:
    explicit updateNote(QWidget* parent = nullptr);
    ~updateNote() override;

    // The user's answer: true only after "开始升级"; any other way out leaves it false.
    bool confirmed = false;

private slots:
    void on_pushButton_clicked();
    void on_backButton_clicked();

private:
    Ui::updateNote* ui;
};
