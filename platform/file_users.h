#pragma once
// Which other running programs have a file open: what a message about a file
// "in use by another program" can name.
#include <QString>
#include <QList>

namespace plat {

struct ProgramUsingFile {
    QString name; // the program's short name, as the kernel keeps it
    qint64 pid = 0;
};

// The programs other than this one that hold `path` open, in process order.
// Read from /proc, so only the processes this user may look into count;
// empty when none is found.
QList<ProgramUsingFile> programsUsing(const QString& path);

// "name, PID n; name, PID m": the list as a message shows it.
QString describe(const QList<ProgramUsingFile>& programs);

} // namespace plat
