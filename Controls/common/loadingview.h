#pragma once

#include <QDialog>

class QTimer;

// Busy indicator: a small frameless, semi-transparent, application-modal wheel of 20 bars whose
// shades move every 50 ms while it is shown.
class LoadingView : public QDialog
{
    Q_OBJECT
public:
    explicit LoadingView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QTimer* m_timer = nullptr;
};
