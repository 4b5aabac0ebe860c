#include "tests/support/file_checks.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace testing_support {

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QStringList folderEntries(const QString& folder)
{
    QStringList list = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    list.sort();
    return list;
}

unsigned modeBits(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0xFFFF;
}

QByteArray fileDigest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result();
}

NameContent nameContent(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    if (S_ISLNK(st.st_mode))
        return {NameContent::Link, QFileInfo(path).symLinkTarget(), {}};
    return {NameContent::File, {}, readBytes(path)};
}

void PrintTo(const NameContent& content, std::ostream* os)
{
    switch (content.kind) {
    case NameContent::Nothing:
        *os << "nothing";
        break;
    case NameContent::Link:
        *os << "a link to " << content.linkTarget.toStdString();
        break;
    case NameContent::File:
        *os << "a file of " << content.bytes.size() << " bytes";
        break;
    }
}

} // namespace testing_support
