#pragma once
// Looking at files as a test checks them: their bytes, what a folder holds
// (temporary files included), their mode bits and a digest of their content.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <ostream>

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

// What a name holds, to compare before and after: nothing, a link (where it
// points, also to nothing) or anything else (its bytes).
struct NameContent {
    enum Kind { Nothing, Link, File } kind = Nothing;
    QString linkTarget;
    QByteArray bytes;
    bool operator==(const NameContent&) const = default;
};
NameContent nameContent(const QString& path);
void PrintTo(const NameContent& content, std::ostream* os);

} // namespace testing_support
