#include "savefiledialog.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>

namespace {

// Qt's own question, so that it reads as the dialog's does, in Qt's translation (the program
// loads it). Held in variables: our translation files must not take over Qt's context.
const char* const kQtContext = "QFileDialog";
const char* const kReplaceQuestion = "%1 already exists.\nDo you want to replace it?";

bool replaceConfirmed(QWidget* parent, const QString& title, const QString& fileName)
{
    const QString text = QCoreApplication::translate(kQtContext, kReplaceQuestion).arg(QFileInfo(fileName).fileName());
    return QMessageBox::warning(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

} // namespace

QString askSaveFileName(QWidget* parent, const QString& caption, const QString& startPath,
                        const QString& nameFilters, SaveSuffixRule rule)
{
    QFileDialog dialog(parent, caption, startPath, nameFilters);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The default suffix follows the filter the user picks, starting with the one shown first.
    const QString shown = dialog.selectedNameFilter();
    dialog.setDefaultSuffix(nameFilterSuffix(shown.isEmpty() ? dialog.nameFilters().value(0) : shown));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog](const QString& filter) { dialog.setDefaultSuffix(nameFilterSuffix(filter)); });
    while (dialog.exec() == QDialog::Accepted) {
        const QString chosen = dialog.selectedFiles().value(0);
        if (chosen.isEmpty())
            break;
        const QString name = rule ? rule(chosen, dialog.selectedNameFilter()) : chosen;
        if (name == chosen || !QFileInfo::exists(name) || replaceConfirmed(parent, dialog.windowTitle(), name))
            return name;
    }
    return QString();
}

QString nameFilterSuffix(const QString& nameFilter)
{
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("\\*\\.(\\w+)")).match(nameFilter);
    return match.hasMatch() ? match.captured(1) : QString();
}
