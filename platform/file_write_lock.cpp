#include "platform/file_write_lock.h"

#include <QFile>

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include <sys/stat.h>

namespace plat {
namespace {

using Key = std::pair<unsigned long long, unsigned long long>; // device, inode

struct Holder {
    std::thread::id thread;
    int depth = 0;
};

struct Table {
    std::mutex lock;
    std::condition_variable released;
    std::map<Key, Holder> held;
    std::map<Key, int> waiting;
};

Table& table()
{
    static Table t;
    return t;
}

std::optional<Key> keyOf(const QString& path)
{
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return Key{static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
}

// Holds `key` for this thread, waiting while another thread holds it.
void take(Table& t, const Key& key)
{
    std::unique_lock<std::mutex> guard(t.lock);
    const std::thread::id self = std::this_thread::get_id();
    auto it = t.held.find(key);
    if (it != t.held.end() && it->second.thread != self) {
        ++t.waiting[key];
        t.released.wait(guard, [&] { return t.held.find(key) == t.held.end(); });
        if (--t.waiting[key] == 0)
            t.waiting.erase(key);
        it = t.held.end();
    }
    if (it == t.held.end())
        t.held.emplace(key, Holder{self, 1});
    else
        ++it->second.depth;
}

void give(Table& t, const Key& key)
{
    {
        const std::lock_guard<std::mutex> guard(t.lock);
        const auto it = t.held.find(key);
        if (it == t.held.end() || --it->second.depth > 0)
            return;
        t.held.erase(it);
    }
    t.released.notify_all();
}

} // namespace

FileWriteLock::FileWriteLock(const QString& path)
{
    Table& t = table();
    // The name may lead to another file once the lock is ours (the writer
    // before us renamed its new version over it): that file is the one to
    // wait for then.
    std::optional<Key> key = keyOf(path);
    while (key) {
        take(t, *key);
        const std::optional<Key> now = keyOf(path);
        if (now == key) {
            held_ = true;
            device_ = key->first;
            inode_ = key->second;
            return;
        }
        give(t, *key);
        key = now;
    }
}

FileWriteLock::~FileWriteLock() { release(); }

FileWriteLock::FileWriteLock(FileWriteLock&& other) noexcept
    : held_(std::exchange(other.held_, false)), device_(other.device_), inode_(other.inode_)
{
}

FileWriteLock& FileWriteLock::operator=(FileWriteLock&& other) noexcept
{
    if (this != &other) {
        release();
        held_ = std::exchange(other.held_, false);
        device_ = other.device_;
        inode_ = other.inode_;
    }
    return *this;
}

void FileWriteLock::release()
{
    if (!std::exchange(held_, false))
        return;
    give(table(), Key{device_, inode_});
}

int FileWriteLock::waitingFor(const QString& path)
{
    const std::optional<Key> key = keyOf(path);
    if (!key)
        return 0;
    Table& t = table();
    const std::lock_guard<std::mutex> guard(t.lock);
    const auto it = t.waiting.find(*key);
    return it == t.waiting.end() ? 0 : it->second;
}

} // namespace plat
