#pragma once

// Registers the resources compiled into the window library (images, style sheet, icons of the
// device panel, Qt's own Chinese texts). The library is static, so nothing registers them by
// itself; every window that shows one of them calls this first. Calling it again does nothing.
void initAppResources();
