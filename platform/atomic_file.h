#pragma once
// Replacing files without ever leaving a half-written one behind: the new
// content goes to a temporary file in the target's folder, is flushed to disk
// and then renamed over the target. On any failure the target is untouched.
// These are a StagedFile (platform/staged_file.h) put in place at once.
#include "platform/staged_file.h"

#include <QByteArray>
#include <QString>

namespace plat {

// Writes data as the new content of target. An existing target keeps its
// permissions, owner and group (as far as we may give them); a new one gets
// the usual 0666 minus umask. Read-only targets are not refused here: callers
// that change files in place ask writePermitted first. Replacing a file
// outside the folders in-place changes are confined to is refused
// (platform/write_confinement.h), unless the options make it a new file or
// one of the program's own documents. A new file in a folder
// the user chose passes `replaceLink`, so a link there is never written through.
// A rewrite of what was read passes its identity (`unchangedSince`); when the
// file changed meanwhile it is left as it is and *changedMeanwhile, when
// given, is set.
bool replaceFileAtomically(const QString& target, const QByteArray& data, QString* error = nullptr,
                           const StagingOptions& options = {}, bool* changedMeanwhile = nullptr);

// Copies src over dst the same way. An existing dst keeps its permissions;
// a new dst takes src's mode bits as they are (a read-only photo copied by
// root stays read-only).
bool copyFileAtomically(const QString& src, const QString& dst, QString* error = nullptr,
                        const StagingOptions& options = {});

// Whether a file may be changed in place: it exists, has a write permission
// bit and we may write it. Root passes access(W_OK) even on a 0444 file; the
// bits decide then, so a photo marked read-only stays untouched.
bool writePermitted(const QString& path);

} // namespace plat
