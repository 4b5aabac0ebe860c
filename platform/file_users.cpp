#include "platform/file_users.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <unistd.h>

namespace plat {

QList<ProgramUsingFile> programsUsing(const QString& path)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    if (target.isEmpty())
        return {};
    const QString self = QString::number(::getpid());
    QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    processes.erase(std::remove_if(processes.begin(), processes.end(),
                                   [](const QString& name) {
                                       bool number = false;
                                       name.toLongLong(&number);
                                       return !number;
                                   }),
                    processes.end());
    std::sort(processes.begin(), processes.end(),
              [](const QString& a, const QString& b) { return a.toLongLong() < b.toLongLong(); });

    QList<ProgramUsingFile> users;
    for (const QString& pid : std::as_const(processes)) {
        if (pid == self)
            continue;
        const QString fds = QStringLiteral("/proc/") + pid + QStringLiteral("/fd");
        const QStringList open = QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        const bool holds = std::any_of(open.begin(), open.end(), [&](const QString& fd) {
            return QFile::symLinkTarget(fds + QLatin1Char('/') + fd) == target;
        });
        if (!holds)
            continue;
        QFile comm(QStringLiteral("/proc/") + pid + QStringLiteral("/comm"));
        const QString name = comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll()).trimmed() : QString();
        users.append({name.isEmpty() ? QStringLiteral("?") : name, pid.toLongLong()});
    }
    return users;
}

QString describe(const QList<ProgramUsingFile>& programs)
{
    QStringList parts;
    for (const ProgramUsingFile& program : programs)
        parts << QStringLiteral("%1, PID %2").arg(program.name).arg(program.pid);
    return parts.join(QStringLiteral("; "));
}

} // namespace plat
