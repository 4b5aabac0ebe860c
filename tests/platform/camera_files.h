#pragma once
// The real camera photos the metadata tests read and write into (copies of
// them; see camera_files/README.md).
#include <QFile>
#include <QString>

namespace metadata_test {

inline QString cameraFile(const QString& name)
{
    return QStringLiteral(ORV_CAMERA_FILES "/") + name;
}

// Copies the camera photo `name` to `path`, readable and writable by its
// owner whatever the original's mode; false when either step fails.
[[nodiscard]] inline bool copyCameraFile(const QString& name, const QString& path)
{
    return QFile::copy(cameraFile(name), path)
           && QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace metadata_test
