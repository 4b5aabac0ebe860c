#pragma once
// Copying a file so that the copy can be trusted before its source is given
// up: the bytes are checksummed while they are copied, written under a
// temporary name beside the target, flushed to disk, read back and compared,
// given the source's modification time, and only then renamed to the
// target's name. A copy cut short (cancel, failure, a killed program) never
// leaves a half-written file under the target's name.
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>

namespace plat {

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
};

// Device, inode, size and modification time of a path (links followed);
// invalid when it cannot be read.
FileIdentity fileIdentity(const QString& path);

enum class CopyStatus {
    Ok,
    Cancelled,      // stopped between two chunks; nothing left under the target's name
    SameFile,       // the target is the source itself (same device and inode)
    SourceFailed,   // the source cannot be opened or read, or is not a plain file
    TargetFailed,   // the copy cannot be written, flushed or renamed (disk full, no permission)
    SourceChanged,  // the source changed while it was copied
    VerifyFailed,   // the copy read back differs from what was read from the source
};

struct VerifiedCopy {
    CopyStatus status = CopyStatus::Ok;
    QString message;       // why it failed, for logs
    FileIdentity source;   // the source as it was copied
    quint64 checksum = 0;  // XXH3-64 of the bytes
    qint64 bytes = 0;
    bool ok() const { return status == CopyStatus::Ok; }
};

struct CopyControl {
    const std::atomic<bool>* cancel = nullptr;     // checked between chunks
    std::function<void(qint64 bytesSoFar)> progress; // called from the copying thread
    // Drop the copy from the page cache before reading it back, so the
    // comparison reads what reached the disk (slower; used before a source is deleted).
    bool verifyFromDisk = false;
};

// Copies src to dst (replacing an existing dst) as described above. The
// temporary name is "." + the target's name + ".orvpart-" + six letters, in
// the target's folder, which no photo mask matches.
VerifiedCopy copyFileVerified(const QString& src, const QString& dst, const CopyControl& control = {});

// Whether `fileName` is one of those temporary names.
bool isPartialCopyName(const QString& fileName);

enum class RemoveStatus { Removed, ReadOnly, Changed, Failed };

// Deletes a source after its verified copy: refused when the file has no
// write permission bits (also for root) or is no longer the file that was
// copied (other inode, size or time); its folder entry is flushed after.
RemoveStatus removeCopiedSource(const QString& src, const FileIdentity& copied, QString* error = nullptr);

} // namespace plat
