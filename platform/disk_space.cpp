#include "platform/disk_space.h"

#include <QFile>

#include <sys/statvfs.h>

#include <limits>

namespace plat {

std::optional<qint64> availableBytes(const QString& path)
{
    struct statvfs st {};
    if (path.isEmpty() || ::statvfs(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    const unsigned long long unit = st.f_frsize ? st.f_frsize : st.f_bsize;
    const unsigned long long blocks = st.f_bavail;
    constexpr auto most = static_cast<unsigned long long>(std::numeric_limits<qint64>::max());
    if (unit != 0 && blocks > most / unit)
        return std::numeric_limits<qint64>::max();
    return static_cast<qint64>(blocks * unit);
}

} // namespace plat
