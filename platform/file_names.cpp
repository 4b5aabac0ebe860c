#include "platform/file_names.h"

#include <QFile>

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

namespace plat {

bool nameRoundTrips(const QByteArray& name)
{
    // Most names are plain ASCII: those always do.
    if (std::all_of(name.cbegin(), name.cend(), [](char c) { return uchar(c) < 0x80; }))
        return true;
    return QFile::encodeName(QFile::decodeName(name)) == name;
}

namespace {

// Length of the valid UTF-8 sequence starting at i, 0 when there is none.
int validSequence(const QByteArray& s, qsizetype i)
{
    const auto byte = [&](qsizetype k) { return k < s.size() ? uchar(s[k]) : 0u; };
    const uint c = byte(i);
    const auto cont = [&](qsizetype k) { return (byte(k) & 0xC0u) == 0x80u; };
    if (c < 0x80)
        return 1;
    if (c >= 0xC2 && c <= 0xDF)
        return cont(i + 1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        const uint c1 = byte(i + 1);
        if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 > 0x9F))
            return 0; // overlong, or a surrogate
        return cont(i + 1) && cont(i + 2) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        const uint c1 = byte(i + 1);
        if ((c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 > 0x8F))
            return 0;
        return cont(i + 1) && cont(i + 2) && cont(i + 3) ? 4 : 0;
    }
    return 0;
}

} // namespace

QString displayName(const QByteArray& name)
{
    QString out;
    for (qsizetype i = 0; i < name.size();) {
        const int n = validSequence(name, i);
        if (n > 0) {
            out += QString::fromUtf8(name.constData() + i, n);
            i += n;
        } else {
            out += QStringLiteral("\\x") + QString::number(uint(uchar(name[i])), 16).toUpper().rightJustified(2, QLatin1Char('0'));
            ++i;
        }
    }
    return out;
}

QList<QByteArray> filesWithUnreadableNames(const QString& folder)
{
    QList<QByteArray> names;
    const QByteArray where = QFile::encodeName(folder);
    DIR* dir = ::opendir(where.constData());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == ".." || nameRoundTrips(name))
            continue;
        struct stat st {};
        if (::stat((where + '/' + name).constData(), &st) == 0 && S_ISREG(st.st_mode))
            names.append(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

QList<QByteArray> rawArguments()
{
    QFile cmdline(QStringLiteral("/proc/self/cmdline"));
    if (!cmdline.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> parts = cmdline.readAll().split('\0');
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast(); // the text ends in a zero
    if (!parts.isEmpty())
        parts.removeFirst(); // the program
    return parts;
}

} // namespace plat
