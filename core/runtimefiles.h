#pragma once

#include <QString>

// The absolute path of a read-only runtime file ("language/Language_EN.qm",
// "rec/pictural/di_on.png"). They ship beside the executable, so they are found there whatever
// the working directory is (a desktop launcher or a path typed in a terminal starts the tool
// elsewhere). A file missing there is looked up in the working directory, where builds of the
// tool without an installed tree keep them; if it is in neither, the path beside the executable
// is returned, and opening it fails like any missing file.
QString runtimeFilePath(const QString& relativePath);
