#include "qxcam/ShotNames.h"

#include <QFile>

namespace nombres {

QString clockText(const cam::CameraTime& t, const QString& mode)
{
    if (mode == QLatin1String(kModoHoraFecha))
        return QStringLiteral("%1.%2.%3 %4-%5-%6").arg(t.hour).arg(t.minute).arg(t.second).arg(t.day).arg(t.month).arg(t.year);
    if (mode == QLatin1String(kModoFechaHora))
        return QStringLiteral("%1-%2-%3 %4.%5.%6").arg(t.day).arg(t.month).arg(t.year).arg(t.hour).arg(t.minute).arg(t.second);
    if (mode == QLatin1String(kModoPantalla))
        return QStringLiteral("%1/%2/%3 %4:%5:%6").arg(t.day).arg(t.month).arg(t.year).arg(t.hour).arg(t.minute).arg(t.second);
    return {};
}

bool isNamingMode(const QString& mode)
{
    return mode == QLatin1String(kModoHoraFecha) || mode == QLatin1String(kModoFechaHora);
}

QString cameraBaseName(const QByteArray& cameraName)
{
    QByteArray name = cameraName;
    const qsizetype nul = name.indexOf('\0');
    if (nul >= 0)
        name.truncate(nul);
    const qsizetype cut = std::max(name.lastIndexOf('/'), name.lastIndexOf('\\'));
    if (cut >= 0)
        name = name.mid(cut + 1);
    if (name.isEmpty() || name == "." || name == "..")
        return QStringLiteral("captura");
    return QFile::decodeName(name);
}

QString shotPath(const QString& folder, const QString& prefix, const QString& baseName)
{
    QString path = folder;
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path + prefix + QLatin1Char('-') + baseName;
}

} // namespace nombres
