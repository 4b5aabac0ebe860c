#include "tests/support/installed_config.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace testing_support {

QString builtConfigDatabase()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/QXConfig.db");
}

QString installFreshConfig()
{
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/QX64");
    const QString target = folder + QStringLiteral("/QXConfig.db");
    if (!QDir().mkpath(folder))
        return {};
    QFile::remove(target);
    if (!QFile::copy(builtConfigDatabase(), target))
        return {};
    // The build's copy may be read-only; the installed one is the user's to change.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

} // namespace testing_support
