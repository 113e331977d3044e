/*
 * Builds the command row from its designer form and keeps the command's number and text only in
 * its two labels, so cmdInfo reads the label back.
 */
#include "vmodebuscmditem.h"

#include "ui_vmodebuscmditem.h"

VModebusCmdItem::VModebusCmdItem(const QString& info)
    : QWidget(nullptr)
    , ui(new Ui::VModebusCmdItem)
{
    ui->setupUi(this);
    // A new row shows number 0 until setCmdId is called.
    setCmdId(0);
    setCmdInfo(info);
}

VModebusCmdItem::~VModebusCmdItem()
{
    delete ui;
}

void VModebusCmdItem::setCmdId(int id)
{
    ui->cmdId->setText(QString::number(id));
}

void VModebusCmdItem::setCmdInfo(const QString& text)
{
    ui->cmdInfo->setText(text);
}

QString VModebusCmdItem::cmdInfo() const
{
    return ui->cmdInfo->text();
}
