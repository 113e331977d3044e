#include "logooutput.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidgetItem>

#include "ui_logooutput.h"

namespace {
// Guarded, so that a pane destroyed with its window is made anew instead of being used after free.
QPointer<logoOutput> s_instance;
}

logoOutput* logoOutput::instance(QWidget* parent)
{
    if (!s_instance)
        s_instance = new logoOutput(parent);
    return s_instance;
}

logoOutput::logoOutput(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::logoOutput)
{
    ui->setupUi(this);
    initTable();
    // The scroll range grows with each row only once the table is laid out, which waits while the
    // pane is hidden and changes again when it is resized: the bottom is kept on every change.
    QScrollBar* bar = ui->tableWidget->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) { followNewest = value >= bar->maximum(); });
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (followNewest)
            bar->setValue(maximum);
    });
}

logoOutput::~logoOutput()
{
    delete ui;
}

void logoOutput::initTable()
{
    QTableWidget* table = ui->tableWidget;
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setAlternatingRowColors(true);

    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setVisible(true);
    table->horizontalHeader()->setStretchLastSection(true);

    table->setColumnCount(3);
    table->setShowGrid(false);
    table->setHorizontalHeaderLabels({tr("日期"), tr("时间"), tr("信息")});
    // 90 pixels each, or what the font needs to show a whole date and time with milliseconds.
    const QFontMetrics metrics(table->font());
    const int pad = 2 * table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 8;
    table->setColumnWidth(0, qMax(90, metrics.horizontalAdvance(QStringLiteral("0000-00-00")) + pad));
    table->setColumnWidth(1, qMax(90, metrics.horizontalAdvance(QStringLiteral("00:00:00.000")) + pad));
}

void logoOutput::append(const QString& text, int level)
{
    QTableWidget* table = ui->tableWidget;
    const int row = table->rowCount();
    table->setRowCount(row + 1);

    const QDateTime now = QDateTime::currentDateTime();
    const QBrush brush(static_cast<unsigned>(level) < 2 ? Qt::red : Qt::black, Qt::SolidPattern);
    const QStringList cells = {now.date().toString(QStringLiteral("yyyy-MM-dd")),
                               now.time().toString(QStringLiteral("hh:mm:ss.zzz")), text};
    for (int column = 0; column < cells.size(); ++column) {
        auto* item = new QTableWidgetItem(cells.at(column));
        item->setForeground(brush);
        table->setItem(row, column, item);
    }
    if (followNewest)
        table->scrollToBottom();
}

void logoOutput::retranslate()
{
    QTableWidget* table = ui->tableWidget;
    for (int column = 0; column < 3; ++column)
        delete table->takeHorizontalHeaderItem(column);
    table->setRowCount(0);
    initTable();
    ui->retranslateUi(this);
}

void logoOutput::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(rect(), QBrush(QColor(255, 255, 255, 255), Qt::SolidPattern));
    QWidget::paintEvent(event);
}
