#include "tools/export/ExportCheck.h"

#include "platform/letter_case.h"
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

using Identity = std::pair<quint64, quint64>;

// Device and inode of an existing file, through links (`follow`) or of the
// folder entry itself.
std::optional<Identity> identityOf(const QString& path, bool follow)
{
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    if ((follow ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st)) != 0)
        return std::nullopt;
    return Identity(quint64(st.st_dev), quint64(st.st_ino));
}

QString canonical(const QString& path)
{
    const QString real = QFileInfo(path).canonicalFilePath();
    return real.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : real;
}

// The folder entry's path: its folder resolved, its own name as it is.
QString entryPath(const QString& path)
{
    const QFileInfo info(path);
    return canonical(info.absolutePath()) + QLatin1Char('/') + info.fileName();
}

// Whether two of the names are one file name, `ignoresCase` asked only when
// two differ in letter case alone.
bool namesCollide(const QStringList& names, const QString& destination, const LetterCaseProbe& ignoresCase)
{
    QSet<QString> distinct;
    for (const QString& name : names) {
        if (distinct.contains(name))
            return true;
        distinct.insert(name);
    }
    QSet<QString> folded;
    for (const QString& name : std::as_const(distinct))
        folded.insert(name.toCaseFolded());
    if (folded.size() == distinct.size())
        return false;
    return ignoresCase ? ignoresCase(destination) : plat::ignoresLetterCase(destination);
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

QString checkOutputs(const QStringList& sources, const QString& destination, const QStringList& names,
                     const LetterCaseProbe& ignoresCase)
{
    for (const QString& name : names)
        if (!isPlainFileName(name))
            return QStringLiteral("MsgBox12");
    if (namesCollide(names, destination, ignoresCase))
        return QStringLiteral("MsgBox14");
    // A source is its folder entry and, when that is a link, the file it names.
    QSet<Identity> sourceFiles;
    QSet<QString> sourcePaths;
    for (const QString& source : sources) {
        for (const bool follow : {true, false})
            if (const auto id = identityOf(source, follow))
                sourceFiles.insert(*id);
        sourcePaths.insert(canonical(source));
        sourcePaths.insert(entryPath(source));
    }
    // A target is its folder entry: a link there is replaced, not followed.
    for (const QString& target : targetPaths(destination, names)) {
        const auto id = identityOf(target, false);
        if ((id && sourceFiles.contains(*id)) || sourcePaths.contains(entryPath(target)))
            return QStringLiteral("MsgBox13");
    }
    return {};
}

QString firstExistingTarget(const QStringList& targets)
{
    struct stat st {};
    for (const QString& target : targets)
        if (::lstat(QFile::encodeName(target).constData(), &st) == 0)
            return target;
    return {};
}

} // namespace export_images
