#pragma once

#include <QWidget>

// Plain widget base kept with the common controls.
class eWidget : public QWidget
{
    Q_OBJECT
public:
    explicit eWidget(QWidget* parent = nullptr);
};
