#include "mainwindow/FolderFileList.h"

#include "platform/file_names.h"

#include <QDir>
#include <QFile>

#include <algorithm>

void FolderFileList::setMask(const QString& mask)
{
    mask_.set(mask);
    update();
}

void FolderFileList::setDirectory(const QString& folder)
{
    folder_ = folder;
    update();
}

void FolderFileList::update()
{
    names_.clear();
    unreadable_.clear();
    if (folder_.isEmpty())
        return;
    for (const QByteArray& name : plat::filesWithUnreadableNames(folder_))
        if (mask_.matches(QFile::decodeName(name)))
            unreadable_.append(name);
    // Listing unfiltered and matching suffixes ourselves is much faster than
    // QDir's wildcard filters on large folders.
    const QStringList all = QDir(folder_).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    names_.reserve(all.size());
    for (const QString& name : all)
        if (mask_.matches(name))
            names_.append(name);
    std::sort(names_.begin(), names_.end(), [](const QString& a, const QString& b) {
        const int c = QString::compare(a, b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
}
