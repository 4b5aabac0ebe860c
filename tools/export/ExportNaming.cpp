#include "tools/export/ExportNaming.h"

namespace export_images {

QString extensionOf(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fileName.mid(dot);
}

QString stemOf(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? fileName : fileName.left(dot);
}

QString outputName(const QString& pattern, const QString& sourceName, int number)
{
    QString name = pattern;
    name.replace(QStringLiteral("%d"), QString::number(number));
    name.replace(QStringLiteral("%s"), stemOf(sourceName));
    return name + extensionOf(sourceName);
}

QStringList outputNames(const QString& pattern, const QStringList& sourceNames)
{
    QStringList names;
    names.reserve(sourceNames.size());
    for (qsizetype i = 0; i < sourceNames.size(); ++i)
        names << outputName(pattern, sourceNames[i], int(i + 1));
    return names;
}

bool isPlainFileName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

} // namespace export_images
