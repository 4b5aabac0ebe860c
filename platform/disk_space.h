#pragma once
// Free space of a file system, as a program that writes there may use it.
#include <QString>

#include <optional>

namespace plat {

// Bytes an unprivileged writer may still use on the file system that holds
// `path` (the path itself is asked, so a mount point below a folder counts
// as its own disk). Nothing when it cannot be read (missing path, no access).
std::optional<qint64> availableBytes(const QString& path);

} // namespace plat
