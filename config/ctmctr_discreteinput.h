#pragma once

#include <QPixmap>
#include <QWidget>

// One digital input channel of the IO view: a lamp picture (on or off), the channel caption
// (the widget's object name) and a painted read button. The page pushes the polled state in
// through setStatus and turns the read button into a single-channel read.
class CtmCtr_DiscreteInput : public QWidget
{
    Q_OBJECT
public:
    explicit CtmCtr_DiscreteInput(QWidget* parent = nullptr);
    ~CtmCtr_DiscreteInput() override;

    // Any non-zero state shows the lamp on; the value is kept as given.
    void setStatus(int sta);
    int status() const;

    // The read button's hit area for a widget of the given width (inclusive bounds).
    static QRect readButtonArea(int width);

signals:
    void signal_read_di_btn_clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed = false;
    int state = 0;
    QPixmap onPicture;
    QPixmap offPicture;
    int lampSize = 35;
    int btnWidth = 44;
    int btnHeight = 22;
};
