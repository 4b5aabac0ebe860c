#include "platform/library_versions.h"

#include <libraw/libraw.h>

#include <cstdio>
#include <jconfig.h>

namespace plat {

QString qtVersion() { return QString::fromLatin1(qVersion()); }

QString librawVersion() { return QString::fromLatin1(libraw_version()); }

QString jpegTurboVersion()
{
    // Its library says no version at run time; this is the one of its headers.
    constexpr int n = LIBJPEG_TURBO_VERSION_NUMBER;
    return QStringLiteral("%1.%2.%3").arg(n / 1000000).arg(n / 1000 % 1000).arg(n % 1000);
}

} // namespace plat
