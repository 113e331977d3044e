#pragma once

#include <QWidget>

namespace Ui {
class deviceSerchProcessView;
}

// The window shown while a search runs: the upload of the current device in percent, the extension
// boards of the current master loaded so far, and the overall progress. Closing it asks the
// running search to stop; the search polls `cancelled`.
class deviceSerchProcessView : public QWidget
{
    Q_OBJECT
public:
    explicit deviceSerchProcessView(QWidget* parent = nullptr);
    ~deviceSerchProcessView() override;

    void setDeviceProgress(int percent);
    void setTotalCount(int count);
    void setSlaveProgress(int index);
    void setSlaveCount(int count);
    // A negative index ends the search: bars reset, window hidden (no close event).
    void setTotalProgress(int index);

    // 1 once the user closed the window during a search; cleared on every show.
    quint8 cancelled = 0;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    qint32 totalCount = 0;
    qint32 slaveCount = 0;
    Ui::deviceSerchProcessView* ui;
};
