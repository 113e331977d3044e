#pragma once

// Answers the next save dialog as a user does: goes to the folder (when given), picks a filter,
// types a name and presses Save. A question whether to replace a file is answered with the given
// button; a dialog that shows again after a question is cancelled, as a user who gives up does.

#include <QApplication>
#include <QPushButton>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

class FileDialogAnswerer : public QObject
{
public:
    int seen = 0;        // dialogs answered
    int questions = 0;   // replace questions answered
    int shownAgain = 0;  // times the dialog came back after a question
    QString question;    // the last question's text
    QMessageBox::StandardButton questionDefault = QMessageBox::NoButton;

    FileDialogAnswerer(const QString& filter, const QString& typed, QMessageBox::StandardButton reply = QMessageBox::No,
                       const QString& folder = QString())
    {
        connect(&m_poll, &QTimer::timeout, this, [this, filter, typed, reply, folder] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                if (box->isVisible() && !box->property("answered").isValid()) {
                    box->setProperty("answered", true);
                    ++questions;
                    question = box->text();
                    questionDefault = box->standardButton(box->defaultButton());
                    if (QAbstractButton* button = box->button(reply))
                        button->click();
                }
                return;
            }
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (!dialog || !dialog->isVisible())
                return;
            if (dialog->property("answered").isValid()) {
                if (questions > 0) {
                    ++shownAgain;
                    dialog->reject();
                }
                return;
            }
            dialog->setProperty("answered", true);
            ++seen;
            if (!folder.isEmpty())
                dialog->setDirectory(folder);
            // The filter first: choosing one rewrites the suffix of a name already typed. Chosen
            // from the list by keys, so the dialog tells of the choice as it does for a user.
            if (!filter.isEmpty()) {
                auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
                const int index = types ? types->findText(filter) : -1;
                if (index < 0)
                    qFatal("the file dialog offers no filter %s", qPrintable(filter));
                const Qt::Key key = index > types->currentIndex() ? Qt::Key_Down : Qt::Key_Up;
                for (int i = 0; i < types->count() && types->currentIndex() != index; ++i)
                    QTest::keyClick(types, key);
            }
            // Typed into the name field: selectFile leaves the field alone while it has the focus.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!name)
                qFatal("the file dialog has no name field");
            name->setText(typed);
            // Save checks the name as its button does. Queued: the dialog's own question runs a
            // nested event loop inside accept, and this timer does not fire while its slot runs.
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        });
        m_poll.start(10);
    }

    // "" when the dialog was answered once and one question was asked, in Qt's own words about
    // fileName with No as the default, and the dialog came back exactly when that was answered
    // No; otherwise what was seen.
    QString replaceMismatch(const QString& fileName, QMessageBox::StandardButton reply) const
    {
        const QString expected = QFileDialog::tr("%1 already exists.\nDo you want to replace it?").arg(fileName);
        const int expectedShownAgain = reply == QMessageBox::No ? 1 : 0;
        if (seen == 1 && questions == 1 && question == expected && questionDefault == QMessageBox::No
            && shownAgain == expectedShownAgain)
            return QString();
        return QStringLiteral("%1 dialog(s), %2 question(s), the last \"%3\" (default button %4), dialog shown "
                              "again %5 time(s); expected 1, 1, \"%6\" (No), %7")
            .arg(seen).arg(questions).arg(question).arg(int(questionDefault)).arg(shownAgain).arg(expected)
            .arg(expectedShownAgain);
    }

private:
    QTimer m_poll;
};

// The columns of a save beside a file of the name that will be written: the name typed, the
// file that is there, and the answer to the question whether to replace it.
inline void addReplaceColumns()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("existing");
    QTest::addColumn<int>("reply");
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
