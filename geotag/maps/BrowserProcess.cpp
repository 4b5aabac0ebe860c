/*
 * Prepares the process for the embedded WebEngine browser before it starts.
 */
#include "geotag/maps/BrowserProcess.h"

#include <QCoreApplication>

#include <unistd.h>

namespace maps {

void prepareApplicationForBrowser()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    disableSandboxWhenRoot();
}

void disableSandboxWhenRoot()
{
    // A QTWEBENGINE_DISABLE_SANDBOX the user already set is left untouched, whatever its value.
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

} // namespace maps
