#include "devicedescription.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QTableWidget>

deviceDescription::deviceDescription(QWidget* parent)
    : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("deviceDescription"));
    resize(400, 300);
    setWindowTitle(tr("Form"));

    auto* gridLayout = new QGridLayout(this);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setVerticalSpacing(0);
    gridLayout->setContentsMargins(0, 0, 0, 0);

    label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    label->setMinimumSize(0, 26);
    QFont font = label->font();
    font.setPointSize(12);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("QLabel{background-color:rgb(99,184,255);}"));
    label->setText(tr("模块信息"));
    gridLayout->addWidget(label, 0, 0);

    tableWidget = new QTableWidget(this);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    gridLayout->addWidget(tableWidget, 1, 0);

    tableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableWidget->setSelectionMode(QAbstractItemView::NoSelection);
    tableWidget->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tableWidget->horizontalHeader()->setStretchLastSection(true);
    tableWidget->horizontalHeader()->setVisible(false);
    tableWidget->verticalHeader()->setVisible(false);
    tableWidget->setFocusPolicy(Qt::NoFocus);
    tableWidget->setColumnCount(2);
    tableWidget->setColumnWidth(0, 120);
    const QStringList captions = {tr("modbus地址"), tr("接口信息"), tr("MAC地址"), tr("固件版本"), tr("存储功能使能"),
                                  tr("DI"),         tr("AI"),       tr("DO"),      tr("AO")};
    tableWidget->setRowCount(captions.size());
    for (int row = 0; row < captions.size(); ++row) {
        tableWidget->setItem(row, 0, new QTableWidgetItem(captions.at(row)));
        tableWidget->setItem(row, 1, new QTableWidgetItem(QString()));
    }
}

void deviceDescription::showDescription(AbsModbusDeviceInfo* dev)
{
    Q_UNUSED(dev)
    for (int row = 0; row < tableWidget->rowCount(); ++row)
        tableWidget->item(row, 1)->setText(QString());
}

void deviceDescription::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(255, 255, 255));
    QWidget::paintEvent(event);
}
