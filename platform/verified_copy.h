#pragma once
// Copying a file so that the copy can be trusted before its source is given
// up: the bytes are checksummed while they are copied, written under a
// temporary name beside the target, flushed to disk, read back and compared,
// given the source's modification time, and only then renamed to the
// target's name. A copy cut short (cancel, failure, a killed program) never
// leaves a half-written file under the target's name.
#include "platform/regular_file.h" // FileIdentity
#include "platform/temp_files.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>

#include <sys/types.h>
#include <time.h>

namespace plat {

enum class CopyStatus {
    Ok,
    Cancelled,      // stopped between two chunks; nothing left under the target's name
    SameFile,       // the target is the source itself (same device and inode)
    SourceFailed,   // the source cannot be opened or read, or is not a plain file
    TargetFailed,   // the copy cannot be written, flushed or renamed (disk full, no permission)
    TargetExists,   // keepExisting: a file of the target's name is there (nothing was replaced)
    SourceChanged,  // the source changed while it was copied
    VerifyFailed,   // the copy read back differs from what was read from the source
};

struct VerifiedCopy {
    CopyStatus status = CopyStatus::Ok;
    QString message;       // why it failed, for logs
    int error = 0;         // the system's error number (errno) when a system call failed, else 0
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
    // Never replace a file of the target's name, also one that appears while
    // the copy is written: the copy fails with TargetExists instead.
    bool keepExisting = false;
};

// Copies src to dst (replacing an existing dst unless control.keepExisting) as described above. The
// temporary file is one of ours (platform/temp_files.h) in the target's folder.
VerifiedCopy copyFileVerified(const QString& src, const QString& dst, const CopyControl& control = {});

// The same in two stages, so that one file can be written while the one
// before it is flushed to disk and checked (copyFileVerified runs both).
// A copy written but not committed yet: its bytes are under the temporary name.
struct PendingCopy {
    QString target;
    TempFile temp;        // held until it is named; an abandoned copy removes it
    bool checked = false; // read back and compared: it may be named
    VerifiedCopy copy;    // source identity, checksum and size so far
    struct timespec times[2] {};
    void discard();
};

// Stage one: the bytes go to the temporary file, checksummed as they are
// read, with the source's times. On failure nothing is left.
VerifiedCopy writeCopy(const QString& src, const QString& dst, const CopyControl& control, PendingCopy* pending);
// Stage two: times set, flushed to disk, read back and compared, renamed over
// the target; with `syncFolder` the target's folder entry is flushed too (needed
// before a source on another disk may be deleted). It is verifyCopy and then
// placeCopy; several copies may be verified at once and placed in order.
VerifiedCopy commitCopy(PendingCopy& pending, const CopyControl& control, bool syncFolder);
// `flushed`: the copy's file system was flushed as a whole (flushFileSystemOf)
// after it was written, so its own flush is not needed.
VerifiedCopy verifyCopy(PendingCopy& pending, const CopyControl& control, bool flushed);
// Flushes the whole file system that holds a written copy, with one commit
// for every copy written there so far; false when that failed.
bool flushFileSystemOf(const PendingCopy& pending);
VerifiedCopy placeCopy(PendingCopy& pending, bool syncFolder, bool keepExisting = false);
// placeCopy that never replaces anything: the copy takes the target's name
// when it is free, else the first free numbered name beside it
// ("IMG_0001 (2).JPG"). A taken name that holds exactly the copy's bytes
// (read back from the disk) ends the search instead: the photo is there
// already, so the copy is dropped and counts as placed there. `placedAt`
// receives the name the photo is under, `alreadyThere` whether it was there before.
VerifiedCopy placeCopyUnderFreeName(PendingCopy& pending, bool syncFolder, QString* placedAt, bool* alreadyThere);

enum class RemoveStatus { Removed, ReadOnly, Changed, Failed };

// Deletes a source after its verified copy: refused when the file has no
// write permission bits (also for root) or is no longer the file that was
// copied (other inode, size or time); its folder entry is flushed after.
// On Failed, errno tells why (EROFS: the source's disk is write-protected).
RemoveStatus removeCopiedSource(const QString& src, const FileIdentity& copied, QString* error = nullptr);

} // namespace plat
