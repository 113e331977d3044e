#pragma once

#include <QWidget>

namespace Ui {
class logoOutput;
}

// The one log pane of the program: a read-only table with one row per message (date, time,
// text), red for errors and warnings. Every part of the program reaches it through instance().
class logoOutput : public QWidget
{
    Q_OBJECT

public:
    // The single pane; the first call creates it with parent, later calls ignore parent.
    static logoOutput* instance(QWidget* parent = nullptr);

    explicit logoOutput(QWidget* parent = nullptr);
    ~logoOutput() override;

    // level: 0 error, 1 warning (both red), 2 information (black).
    void append(const QString& text, int level);
    // Empties the pane and applies the texts of the translator now installed.
    void retranslate();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void initTable();

    Ui::logoOutput* ui;
    // The view shows the newest row and keeps doing so as rows come and the pane is resized;
    // cleared while the user has scrolled up to read older rows.
    bool followNewest = true;
};
