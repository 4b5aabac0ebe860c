#include "platform/write_confinement.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {

struct FolderKey {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FolderKey&) const = default;
};

// Writers run on worker threads too: every look at the folders is under the lock.
struct Confinement {
    std::mutex lock;
    int lastId = 0;
    std::map<int, std::optional<FolderKey>> screens; // one per InPlaceConfinement
    std::map<int, std::optional<FolderKey>> grants;  // one per InPlaceFolderGrant
};

Confinement& confinement()
{
    static Confinement c;
    return c;
}

std::optional<FolderKey> folderKey(const QByteArray& folder)
{
    struct stat st {};
    if (folder.isEmpty() || ::stat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    return FolderKey{st.st_dev, st.st_ino};
}

std::optional<FolderKey> folderKey(const QString& folder)
{
    return folder.isEmpty() ? std::nullopt : folderKey(QFile::encodeName(folder));
}

// The folder the system puts the name in: everything before its last "/",
// as written, so that the system resolves "..", links and mounts on the way
// exactly as it does for the change itself.
QByteArray folderOfName(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

InPlaceConfinement::InPlaceConfinement()
{
    Confinement& c = confinement();
    const std::lock_guard<std::mutex> hold(c.lock);
    id_ = ++c.lastId;
    c.screens[id_] = std::nullopt;
}

InPlaceConfinement::~InPlaceConfinement()
{
    Confinement& c = confinement();
    const std::lock_guard<std::mutex> hold(c.lock);
    c.screens.erase(id_);
}

void InPlaceConfinement::setFolder(const QString& folder)
{
    const std::optional<FolderKey> key = folderKey(folder);
    Confinement& c = confinement();
    const std::lock_guard<std::mutex> hold(c.lock);
    c.screens[id_] = key;
}

InPlaceFolderGrant::InPlaceFolderGrant(const QString& folder)
{
    const std::optional<FolderKey> key = folderKey(folder);
    Confinement& c = confinement();
    const std::lock_guard<std::mutex> hold(c.lock);
    id_ = ++c.lastId;
    c.grants[id_] = key;
}

InPlaceFolderGrant::~InPlaceFolderGrant()
{
    if (id_ == 0)
        return;
    Confinement& c = confinement();
    const std::lock_guard<std::mutex> hold(c.lock);
    c.grants.erase(id_);
}

InPlaceFolderGrant::InPlaceFolderGrant(InPlaceFolderGrant&& other) noexcept
    : id_(other.id_)
{
    other.id_ = 0;
}

InPlaceFolderGrant& InPlaceFolderGrant::operator=(InPlaceFolderGrant&& other) noexcept
{
    if (this != &other) {
        InPlaceFolderGrant old(std::move(*this));
        id_ = other.id_;
        other.id_ = 0;
    }
    return *this;
}

QString inPlaceRefusal(const QString& path)
{
    std::vector<FolderKey> allowed;
    {
        Confinement& c = confinement();
        const std::lock_guard<std::mutex> hold(c.lock);
        if (c.screens.empty())
            return {};
        for (const auto* folders : {&c.screens, &c.grants})
            for (const auto& [id, key] : *folders)
                if (key)
                    allowed.push_back(*key);
    }
    const QByteArray name = QFile::encodeName(path);
    // A name with a NUL would be cut short by the system: it names another file.
    if (name.isEmpty() || name.contains('\0'))
        return QStringLiteral("\"%1\" is no file name; nothing is changed").arg(path);
    const std::optional<FolderKey> folder = folderKey(folderOfName(name));
    if (!folder)
        return QStringLiteral("the folder of %1 cannot be found; nothing is changed").arg(path);
    for (const FolderKey& key : allowed)
        if (key == *folder)
            return {};
    return QStringLiteral("%1 lies outside the folder on screen; it is left as it is").arg(path);
}

bool removeInPlace(const QString& path, QString* error)
{
    if (const QString refused = inPlaceRefusal(path); !refused.isEmpty()) {
        setError(error, refused);
        return false;
    }
    if (::unlink(QFile::encodeName(path).constData()) == 0)
        return true;
    setError(error, QStringLiteral("cannot delete %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    return false;
}

RenameResult renameInPlace(const QString& from, const QString& to, QString* error)
{
    for (const QString& name : {from, to})
        if (const QString refused = inPlaceRefusal(name); !refused.isEmpty()) {
            setError(error, refused);
            return RenameResult::Failed;
        }
    return renameNoReplace(from, to, error);
}

} // namespace plat
