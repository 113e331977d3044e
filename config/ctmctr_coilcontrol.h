#pragma once

#include <QMetaType>
#include <QPixmap>
#include <QWidget>

// State of a digital output, as the output is asked to switch to.
enum CoilStatus : int {
    COIL_OFF = 0,
    COIL_ON = 1,
};
Q_DECLARE_METATYPE(CoilStatus)

// One digital output channel of the IO view: a switch picture, the channel caption (the
// widget's object name) and a painted read button. A click on the picture asks for the opposite
// state through signal_clicked; the picture changes only when the page sets the state read back
// from the device.
class CtmCtr_CoilControl : public QWidget
{
    Q_OBJECT
public:
    // mode is kept only; it changes neither drawing nor events.
    explicit CtmCtr_CoilControl(QWidget* parent = nullptr, int mode = 0);
    ~CtmCtr_CoilControl() override;

    // 1 switches the picture on, any other value off; repaints only on a change.
    void setStatus(int sta);
    void setOn();
    void setOff();
    int status() const;
    void setMode(int mode);
    int mode() const;

    // Hit areas for a widget of the given width (inclusive bounds).
    static QRect readButtonArea(int width);
    static QRect pictureArea(int width);

signals:
    void signal_clicked(CoilStatus sta);
    void signal_read_do_btn_clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed = false;
    QPixmap onPicture;
    QPixmap offPicture;
    int state = 0;
    int workMode = 0;
    int picWidth = 34;
    int picHeight = 67;
    int btnWidth = 44;
    int btnHeight = 22;
};
