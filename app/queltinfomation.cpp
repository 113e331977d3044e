/*
 * Builds the fixed-size about page from its form; ReTranslateLanguage reapplies the form's texts
 * once the translator has changed.
 */
#include "queltinfomation.h"

#include "appresources.h"
#include "ui_queltinfomation.h"

QueltInfomation::QueltInfomation(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::QueltInfomation)
{
    initAppResources();
    ui->setupUi(this);
    setWindowTitle(tr("关于软件"));
    setFixedSize(540, 280);
}

QueltInfomation::~QueltInfomation()
{
    delete ui;
}

void QueltInfomation::ReTranslateLanguage()
{
    ui->retranslateUi(this);
}
