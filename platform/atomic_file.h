#pragma once
// Replacing files without ever leaving a half-written one behind: the new
// content goes to a temporary file in the target's folder, is flushed to disk
// and then renamed over the target. On any failure the target is untouched.
#include <QByteArray>
#include <QString>

namespace plat {

// Writes data as the new content of target. An existing target keeps its
// permissions; a new one gets the usual 0666 minus umask.
bool replaceFileAtomically(const QString& target, const QByteArray& data, QString* error = nullptr);

// Copies src over dst the same way. An existing dst keeps its permissions;
// a new dst takes src's.
bool copyFileAtomically(const QString& src, const QString& dst, QString* error = nullptr);

} // namespace plat
