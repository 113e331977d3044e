#pragma once
// Shared by the tests of the serial tools' windows.

#include <QWidget>

// A named widget of a window; a missing name is a broken form, so the test stops there.
template <typename T>
T* child(QWidget* window, const char* name)
{
    T* found = window->findChild<T*>(QLatin1String(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}
