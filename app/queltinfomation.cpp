#include "queltinfomation.h"

#include "ui_queltinfomation.h"

// The resources live in a static library: registering them here makes sure the logo is there
// even when nothing else pulled the resource object into the program. Registering is idempotent.
// (Q_INIT_RESOURCE must not be used inside a namespace.)
static void registerResources()
{
    Q_INIT_RESOURCE(resources);
}

QueltInfomation::QueltInfomation(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::QueltInfomation)
{
    registerResources();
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
