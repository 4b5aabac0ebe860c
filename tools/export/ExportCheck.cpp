#include "tools/export/ExportCheck.h"

#include "tools/export/ExportNaming.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sys/stat.h>

#include <limits>
#include <utility>

namespace export_images {
namespace {

// The identity of an existing file: device and inode.
std::optional<std::pair<quint64, quint64>> identityOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return std::make_pair(quint64(st.st_dev), quint64(st.st_ino));
}

QString canonical(const QString& path)
{
    const QString real = QFileInfo(path).canonicalFilePath();
    return real.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : real;
}

} // namespace

std::optional<qint64> digitsValue(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        const int digit = c.unicode() - '0';
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            value = std::numeric_limits<qint64>::max();
        else
            value = value * 10 + digit;
    }
    return value;
}

QString checkForm(const ExportForm& form, ExportSettings* settings)
{
    if (form.pattern.size() < 2)
        return QStringLiteral("MsgBox1");
    ExportSettings out;
    out.resize = form.resize;
    out.quality = form.quality;
    if (form.resize) {
        if (form.side.isEmpty())
            return QStringLiteral("MsgBox7");
        const std::optional<qint64> side = digitsValue(form.side);
        if (!side)
            return QStringLiteral("MsgBox10");
        if (*side <= 2)
            return QStringLiteral("MsgBox11");
        out.side = *side;
    }
    if (form.dpi) {
        if (form.dpiText.isEmpty())
            return QStringLiteral("MsgBox9");
        const std::optional<qint64> dpi = digitsValue(form.dpiText);
        if (!dpi || *dpi < 1 || *dpi > kHighestDpi)
            return QStringLiteral("MsgBox10");
        out.dpi = int(*dpi);
    }
    if (form.destination.size() < 3)
        return QStringLiteral("MsgBox2");
    if (settings)
        *settings = out;
    return {};
}

QStringList targetPaths(const QString& destination, const QStringList& names)
{
    QString folder = destination;
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    QStringList targets;
    for (const QString& name : names)
        targets << (folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name);
    return targets;
}

QString checkOutputs(const QStringList& sources, const QString& destination, const QStringList& names)
{
    for (const QString& name : names)
        if (!isPlainFileName(name))
            return QStringLiteral("MsgBox12");
    QSet<std::pair<quint64, quint64>> sourceFiles;
    QSet<QString> sourcePaths;
    for (const QString& source : sources) {
        if (const auto id = identityOf(source))
            sourceFiles.insert(*id);
        sourcePaths.insert(canonical(source));
    }
    for (const QString& target : targetPaths(destination, names)) {
        const auto id = identityOf(target);
        if ((id && sourceFiles.contains(*id)) || sourcePaths.contains(canonical(target)))
            return QStringLiteral("MsgBox13");
    }
    return {};
}

QString firstExistingTarget(const QStringList& targets)
{
    for (const QString& target : targets)
        if (QFileInfo::exists(target))
            return target;
    return {};
}

} // namespace export_images
