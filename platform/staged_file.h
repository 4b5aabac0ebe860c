#pragma once
// A new content for a file, written and flushed to disk now, put in place
// later by a rename: several files can be prepared at once (on worker
// threads) and put in place in a chosen order. Until then the target is
// untouched; a staged file that is never put in place leaves nothing behind.
// The temporary file is one of ours (platform/temp_files.h), held until it is
// put in place or discarded. By default a target that is a symbolic link
// stays one: the file it points to gets the new content, when that file is in
// the link's own folder; a link to a file in another folder is refused (the
// staged file is invalid, with the reason), so nothing is changed outside the
// folder the user chose. Replacing a file that is there is an in-place
// change: it is refused outside the folders in-place changes are confined to
// (platform/write_confinement.h), unless the options say otherwise.
// A rewrite of a file that was read first names the file as it was read
// (StagingOptions::unchangedSince): it is put in place only while the name
// still leads to that very version, so that what another program saved
// meanwhile is never replaced by a version made from the older one.
#include "platform/regular_file.h"
#include "platform/temp_files.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace plat {

// Why a change written through `path` is refused: it is a symbolic link whose
// file lies in another folder (the reason names the link and where it points).
// Empty for a plain file, a link within its own folder or a missing path.
QString linkLeavingFolder(const QString& path);

struct StagingOptions {
    // A link at the target is replaced itself, as any other file of that
    // name, and nothing is written where it points: for new files in a
    // folder the user chose.
    bool replaceLink = false;
    // Nothing already at the target is replaced: a file, folder or link of
    // that name (also a link to nothing), there now or arriving before the
    // rename, makes commit fail and stays as it is. For new files beside
    // files the user keeps. A link there is never followed.
    bool keepExisting = false;
    // A copy keeps its source's access and modification times, as a system
    // copy does.
    bool keepTimes = false;
    // The target is one of the program's own documents (a project, its
    // catalogue), no photo: replacing it is not held to the folder on
    // screen. A link there is followed as by default.
    bool ownDocument = false;
    // The target as it was read, for a rewrite of what was there: commit
    // refuses (the target left as it is now, changedMeanwhile() true) when
    // the name no longer leads to the same file of the same size and
    // modification time.
    FileIdentity unchangedSince{}; // invalid: not checked
};

class StagedFile {
public:
    StagedFile() = default;
    StagedFile(StagedFile&& other) noexcept = default;
    StagedFile& operator=(StagedFile&& other) noexcept = default;
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    ~StagedFile() = default; // discards a staged file not put in place

    // The content of target-to-be: these bytes, or a copy of src (which also
    // gives a new target src's permissions). Invalid, with a reason, when the
    // temporary file cannot be made, written or flushed.
    static StagedFile fromBytes(const QString& target, const QByteArray& data, QString* error = nullptr,
                                const StagingOptions& options = {});
    static StagedFile fromCopy(const QString& src, const QString& target, QString* error = nullptr,
                               const StagingOptions& options = {});
    // `head`, then the bytes of the open file `tailSource` from `tailOffset`
    // to its end (copied by the kernel where it can): a file whose first part
    // changed and whose bulk stays, such as a JPEG with new metadata. The
    // tail's last newEnd.size() bytes are newEnd instead (a trailer whose
    // offsets follow the new head). A new target gets the usual permissions.
    // `tailSource` is the target itself, the descriptor (openRegularFile) its
    // head was read from, and `readAs` its identity when it was opened: head
    // and tail come from one version of the file, and commit refuses once
    // the name leads to anything but that version.
    static StagedFile fromHeadAndTail(const QString& target, const QByteArray& head, int tailSource,
                                      const FileIdentity& readAs, qint64 tailOffset, QString* error = nullptr,
                                      const QByteArray& newEnd = {});
    // The same with the tail read from the file named `tailSource` (opened
    // as openRegularFile does: never a pipe or a device).
    static StagedFile fromHeadAndTail(const QString& target, const QByteArray& head, const QString& tailSource,
                                      qint64 tailOffset, QString* error = nullptr, const QByteArray& newEnd = {});

    bool valid() const { return temp_.valid(); }
    QString target() const { return target_; }

    // Renames the staged file over the target. An existing target keeps its
    // permissions, owner and group (as far as we may give them); a new one
    // gets the staged permissions. False (the staged file discarded, the
    // target untouched) when the rename fails. The rename lasts across a
    // power cut once the folder is flushed (plat::syncFolder).
    bool commit(QString* error = nullptr);
    void discard();
    // The last commit was refused because the target changed since it was read.
    bool changedMeanwhile() const { return changedMeanwhile_; }

private:
    // `head`, then in's bytes from tailOffset to the end less newEnd, then newEnd.
    static StagedFile stageHeadAndTail(const QString& link, const QByteArray& head, int in, qint64 tailOffset,
                                       QString* error, const QByteArray& newEnd,
                                       const FileIdentity& unchangedSince);

    QString target_;
    TempFile temp_;
    unsigned newMode_ = 0;    // permission bits of a new target
    bool replaceLink_ = false;
    bool keepExisting_ = false;
    bool confined_ = false; // replacing a file there is an in-place change
    FileIdentity unchangedSince_;
    bool changedMeanwhile_ = false;
};

// For tests: called on the committing thread just before a rewrite of a
// file that was read (unchangedSince) checks the file and puts itself in
// place, with the target's name; another program's save, or another writer,
// can be staged there at that very moment. Empty to remove.
void setRewriteCommitProbe(std::function<void(const QString& target)> probe);

} // namespace plat
