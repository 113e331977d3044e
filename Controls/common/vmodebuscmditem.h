#pragma once

#include <QWidget>

namespace Ui {
class VModebusCmdItem;
}

// One line of a command list: the command's number and its text.
class VModebusCmdItem : public QWidget
{
    Q_OBJECT
public:
    explicit VModebusCmdItem(const QString& info);
    ~VModebusCmdItem() override;

    void setCmdId(int id);
    void setCmdInfo(const QString& text);
    QString cmdInfo() const;

private:
    Ui::VModebusCmdItem* ui;
};
