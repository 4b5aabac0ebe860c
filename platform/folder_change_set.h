#pragma once
// What a run of folder watching events comes to, path by path, so that a
// burst of thousands of events is applied as a handful of changes: the items
// that went, the items that came, those changed in place and (for a list
// that keeps its items' places) those renamed.
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace plat {

// What the folder watching saw about one file.
enum class FolderChange { Added, Removed, Modified, RenamedOld, RenamedNew };

// One watching event. A rename is one event holding both names (change
// RenamedNew, oldPath the name it had); RenamedOld alone is a name that went.
struct FolderEvent {
    FolderChange change = FolderChange::Added;
    QString path;
    QString oldPath; // RenamedNew only
    bool operator==(const FolderEvent&) const = default;
};

class FolderChangeSet {
public:
    // knownBefore: whether a path is an item before the first event (asked
    // once per path). renamesInPlace: a renamed item keeps its identity (and
    // place) under the new name; otherwise a rename is the old name's removal
    // and the new name's addition.
    FolderChangeSet(std::function<bool(const QString&)> knownBefore, bool renamesInPlace);

    void add(const FolderEvent& event);
    void add(const QList<FolderEvent>& events);

    // Items known before that are gone (also when their path came back as a
    // new item: then the path is in added() as well).
    QStringList removed() const;
    // New items, in the order they came.
    QStringList added() const;
    // Items known before, still there under their own name, changed.
    QStringList modified() const;
    // Items known before now under another name (old, new); renamesInPlace only.
    QList<QPair<QString, QString>> renamed() const;
    // Items known before and renamed that also changed afterwards (new names).
    QStringList renamedAndModified() const;
    bool isEmpty() const;

private:
    struct Entry {
        QString origin; // the path it had before the events; empty for a new item
        bool dirty = false;
        qint64 order = 0; // arrival of a new item
    };
    void touch(const QString& path);
    void addPath(const QString& path);
    void removePath(const QString& path);
    void modifyPath(const QString& path);

    std::function<bool(const QString&)> knownBefore_;
    bool renamesInPlace_;
    QHash<QString, Entry> current_; // items by their path now
    QSet<QString> touched_;
    QStringList goneOrigins_;
    QSet<QString> goneSet_;
    qint64 arrivals_ = 0;
};

} // namespace plat
