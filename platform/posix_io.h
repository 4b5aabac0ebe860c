#pragma once
// Small POSIX steps shared by the code that writes files and puts them in
// place: staged files, verified copies, lock files and the camera's shots.
#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace plat {

// Writes all `size` bytes to fd, going on after interruptions; false (errno
// set) when the system refuses.
bool writeAll(int fd, const char* data, qint64 size);
inline bool writeAll(int fd, const QByteArray& bytes) { return writeAll(fd, bytes.constData(), bytes.size()); }

// Flushes a folder's entries to disk: a rename into it lasts across a power
// cut only then. False when the folder cannot be opened or flushed.
bool syncFolder(const QString& folder);

// The process's umask, read without changing it (umask() itself would change
// it for a moment, on every thread).
mode_t processUmask();

} // namespace plat
