#pragma once
// Looking at files as a test checks them: their bytes, what a folder holds
// (temporary files included), their mode bits and a digest of their content.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace testing_support {

// The file's bytes; empty when it cannot be read.
QByteArray readBytes(const QString& path);
[[nodiscard]] bool writeBytes(const QString& path, const QByteArray& bytes);

// Every name in a folder, hidden ones too, sorted.
QStringList folderEntries(const QString& folder);

// The permission bits as stored (Qt's permissions add what root may do
// anyway); 0xFFFF when the file is missing.
unsigned modeBits(const QString& path);

// SHA-256 of the file's bytes; empty when it cannot be read.
QByteArray fileDigest(const QString& path);

} // namespace testing_support
