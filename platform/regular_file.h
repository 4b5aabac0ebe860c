#pragma once
// Reading a file the user's folder holds, without ever blocking or taking
// more memory than asked for. A name may be a link to a named pipe or a
// device (open() on them waits for a writer for ever, read() never ends), or
// a sparse file of many gigabytes; every reader of photos goes through here
// so that such a name is refused as unreadable instead.
#include <QByteArray>
#include <QString>

#include <memory>

class QFile;
struct stat;

namespace plat {

// The largest file read whole: far above any photo's (a 400-megapixel RAW is
// under 1 GB), far below what would exhaust memory.
inline constexpr qint64 kLongestWholeRead = 1024LL * 1024 * 1024;

enum class FileReadFailure {
    None,
    Missing,    // no such file (or a link to nothing)
    NotRegular, // a folder, pipe, socket or device
    TooLarge,   // larger than the limit asked for
    Unreadable, // no permission, or the system failed to read it
};

// What a file is and how it stood when it was looked at: its device and
// inode (which file), its size and its modification time (which version of
// it). A rewrite put in place only while the name still leads to the same
// version never replaces what another program saved meanwhile.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 modifiedNs = 0;
    bool valid() const { return size >= 0; }
    bool sameFile(const FileIdentity& other) const
    {
        return valid() && other.valid() && device == other.device && inode == other.inode;
    }
    bool sameVersion(const FileIdentity& other) const
    {
        return sameFile(other) && size == other.size && modifiedNs == other.modifiedNs;
    }
};

// Device, inode, size and modification time of a path (links followed) or
// of an open file; invalid when it cannot be looked at.
FileIdentity fileIdentity(const QString& path);
FileIdentity identityOfOpenFile(int fd);
FileIdentity identityOfStat(const struct stat& st);

// Opens a regular file for reading: without blocking (O_NONBLOCK), following
// links, and only once fstat() says it is a regular file. The descriptor is
// -1 on failure, with the reason in *failure. The caller closes it.
int openRegularFile(const QString& path, FileReadFailure* failure = nullptr, qint64* size = nullptr);

struct FileBytes {
    QByteArray bytes;
    FileReadFailure failure = FileReadFailure::None;
    // The file the bytes were read from, as it stood when opened.
    FileIdentity identity;
    bool ok() const { return failure == FileReadFailure::None; }
};

// The whole file, when it is a regular file of at most `limit` bytes. A file
// that grows while it is read is cut at the size it had when opened.
FileBytes readRegularFile(const QString& path, qint64 limit = kLongestWholeRead);

// The first `count` bytes of a descriptor openRegularFile gave (fewer when
// the file is shorter), read from its start.
FileBytes readOpenFile(int fd, qint64 count);

// At most the first `count` bytes (fewer when the file is shorter).
FileBytes readRegularFileHead(const QString& path, qint64 count);

// A QFile open for reading on a regular file (for Qt's image readers, which
// would otherwise open the name themselves and block on a pipe); null when
// openRegularFile refuses the name.
std::unique_ptr<QFile> openRegularQFile(const QString& path, FileReadFailure* failure = nullptr);

} // namespace plat
