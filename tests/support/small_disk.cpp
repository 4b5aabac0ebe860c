#include "tests/support/small_disk.h"

#include "platform/disk_space.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>

namespace testing_support {

SmallDisk::SmallDisk(const QString& folder, qint64 bytes)
    : folder_(folder)
{
    const QByteArray where = QFile::encodeName(folder);
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
    // Our own copy of the mount table first, with nothing shared back to the system's.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
        || ::mount("tmpfs", where.constData(), "tmpfs", 0, options.constData()) != 0) {
        why_ = QStringLiteral("cannot mount a small disk over %1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    mounted_ = true;
}

SmallDisk::~SmallDisk()
{
    if (mounted_)
        ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
}

bool SmallDisk::fill(qint64 leftBytes)
{
    const std::optional<qint64> free = plat::availableBytes(folder_);
    if (!mounted_ || !free)
        return false;
    QFile filler(folder_ + QStringLiteral("/filler"));
    if (!filler.open(QIODevice::Append))
        return false;
    const qint64 wanted = *free - leftBytes;
    const QByteArray block(4096, 'f');
    for (qint64 written = 0; written < wanted;) {
        const qint64 n = filler.write(block.constData(), qMin<qint64>(block.size(), wanted - written));
        if (n <= 0)
            break;
        written += n;
    }
    filler.close();
    return plat::availableBytes(folder_).value_or(-1) <= leftBytes;
}

bool SmallDisk::makeReadOnly()
{
    return mounted_
        && ::mount(nullptr, QFile::encodeName(folder_).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

} // namespace testing_support
