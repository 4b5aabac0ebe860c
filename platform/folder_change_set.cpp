#include "platform/folder_change_set.h"

#include <algorithm>

namespace plat {

FolderChangeSet::FolderChangeSet(std::function<bool(const QString&)> knownBefore, bool renamesInPlace)
    : knownBefore_(std::move(knownBefore))
    , renamesInPlace_(renamesInPlace)
{
}

void FolderChangeSet::touch(const QString& path)
{
    if (touched_.contains(path))
        return;
    touched_.insert(path);
    if (knownBefore_ && knownBefore_(path))
        current_.insert(path, Entry{path, false, 0});
}

void FolderChangeSet::addPath(const QString& path)
{
    touch(path);
    if (current_.contains(path))
        return; // already an item: nothing new
    current_.insert(path, Entry{QString(), false, arrivals_++});
}

void FolderChangeSet::removePath(const QString& path)
{
    touch(path);
    const auto it = current_.constFind(path);
    if (it == current_.cend())
        return;
    const QString origin = it->origin;
    current_.erase(it);
    if (!origin.isEmpty() && !goneSet_.contains(origin)) {
        goneSet_.insert(origin);
        goneOrigins_.append(origin);
    }
}

void FolderChangeSet::modifyPath(const QString& path)
{
    touch(path);
    const auto it = current_.find(path);
    if (it != current_.end())
        it->dirty = true;
}

void FolderChangeSet::add(const FolderEvent& event)
{
    switch (event.change) {
    case FolderChange::Added: addPath(event.path); break;
    case FolderChange::Removed:
    case FolderChange::RenamedOld: removePath(event.path); break;
    case FolderChange::Modified: modifyPath(event.path); break;
    case FolderChange::RenamedNew: {
        if (event.oldPath.isEmpty()) {
            addPath(event.path);
            break;
        }
        touch(event.oldPath);
        touch(event.path);
        const auto from = current_.constFind(event.oldPath);
        if (renamesInPlace_ && from != current_.cend() && !current_.contains(event.path)) {
            const Entry moved = *from;
            current_.erase(from);
            current_.insert(event.path, moved);
        } else {
            removePath(event.oldPath);
            // Over an item of that name: that item changed.
            if (renamesInPlace_ && current_.contains(event.path))
                modifyPath(event.path);
            else
                addPath(event.path);
        }
        break;
    }
    }
}

void FolderChangeSet::add(const QList<FolderEvent>& events)
{
    for (const FolderEvent& e : events)
        add(e);
}

QStringList FolderChangeSet::removed() const
{
    // A renamed item's old name is not a removal: renamed() tells it.
    return goneOrigins_;
}

QStringList FolderChangeSet::added() const
{
    QList<QPair<qint64, QString>> fresh;
    for (auto it = current_.cbegin(); it != current_.cend(); ++it)
        if (it->origin.isEmpty())
            fresh.append({it->order, it.key()});
    std::sort(fresh.begin(), fresh.end());
    QStringList paths;
    paths.reserve(fresh.size());
    for (const auto& [order, path] : fresh)
        paths.append(path);
    return paths;
}

QStringList FolderChangeSet::modified() const
{
    QStringList paths;
    for (auto it = current_.cbegin(); it != current_.cend(); ++it)
        if (it->dirty && it->origin == it.key())
            paths.append(it.key());
    std::sort(paths.begin(), paths.end());
    return paths;
}

QList<QPair<QString, QString>> FolderChangeSet::renamed() const
{
    QList<QPair<QString, QString>> pairs;
    for (auto it = current_.cbegin(); it != current_.cend(); ++it)
        if (!it->origin.isEmpty() && it->origin != it.key())
            pairs.append({it->origin, it.key()});
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

QStringList FolderChangeSet::renamedAndModified() const
{
    QStringList paths;
    for (auto it = current_.cbegin(); it != current_.cend(); ++it)
        if (it->dirty && !it->origin.isEmpty() && it->origin != it.key())
            paths.append(it.key());
    std::sort(paths.begin(), paths.end());
    return paths;
}

bool FolderChangeSet::isEmpty() const
{
    if (!goneOrigins_.isEmpty())
        return false;
    for (auto it = current_.cbegin(); it != current_.cend(); ++it)
        if (it->dirty || it->origin != it.key())
            return false;
    return true;
}

} // namespace plat
