#pragma once

#include <QWidget>

namespace Ui {
class QueltInfomation;
}

// About page: logo, the tool's name, contact lines, a link to the web site and the rights notice.
class QueltInfomation : public QWidget
{
    Q_OBJECT
public:
    explicit QueltInfomation(QWidget* parent = nullptr);
    ~QueltInfomation() override;

public slots:
    void ReTranslateLanguage();

private:
    Ui::QueltInfomation* ui;
};
