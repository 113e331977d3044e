#include "appresources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE declares the resource's initialiser, so it stands outside any namespace.
static bool registerAll()
{
    Q_INIT_RESOURCE(resources);
    Q_INIT_RESOURCE(panel);
#ifdef NETCFG_HAS_QT_ZH
    Q_INIT_RESOURCE(qt_translations);
#endif
    return true;
}

void initAppResources()
{
    static const bool done = registerAll();
    Q_UNUSED(done);
}
