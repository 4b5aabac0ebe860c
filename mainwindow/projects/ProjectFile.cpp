#include "mainwindow/projects/ProjectFile.h"

#include <QFileInfo>

QString ConExtensionQxp(const QString& name)
{
    // The extension is what follows the last dot of the file name itself.
    const QString fileName = QFileInfo(name).fileName();
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0 && fileName.mid(dot).toUpper() == QLatin1String(".QXP"))
        return name;
    return name + QStringLiteral(".qxp");
}

QString CarpetaDeFoto(const QString& photoPath)
{
    const qsizetype slash = photoPath.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return {};
    return slash == 0 ? QStringLiteral("/") : photoPath.left(slash);
}
