#include "autoupdateset.h"

#include "ui_autoupdateset.h"

autoupdateset::autoupdateset(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::autoupdateset)
{
    ui->setupUi(this);
    setWindowTitle(tr("设置"));
}

autoupdateset::~autoupdateset()
{
    delete ui;
}
