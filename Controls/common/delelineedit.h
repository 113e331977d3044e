#pragma once

#include <QLineEdit>

// Cell editor that reports the end of an edit only when the user really changed the text:
// editingFinished alone also fires on a bare focus change and twice for Return plus focus loss.
class DeleLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit DeleLineEdit(QWidget* parent = nullptr);

signals:
    void signal_editFinshedwithTextChanged();

private:
    bool m_edited = false;
};
