#pragma once

#include <QString>

class QWidget;

// The save dialog of the windows that write files of a fixed kind. The dialog adds the chosen
// filter's suffix to a name typed without one, so its own question "already exists, replace it?"
// covers the file that is written. Qt adds it only to a name without any dot (a dot in a typed
// folder counts too) and a platform's own dialog may not add it at all, so the caller's suffix
// rule runs after the dialog as well; when the rule changes the name of a file that exists, the
// same question is asked, and No goes back to the dialog.

// The caller's rule: the name to write for the chosen name and name filter.
using SaveSuffixRule = QString (*)(const QString& chosen, const QString& nameFilter);

// The name to write, or an empty name when the user cancelled.
QString askSaveFileName(QWidget* parent, const QString& caption, const QString& startPath,
                        const QString& nameFilters, SaveSuffixRule rule);

// The suffix a name filter stands for, without its dot: "PDF(*.pdf)" gives "pdf"; "" when the
// filter names none.
QString nameFilterSuffix(const QString& nameFilter);
