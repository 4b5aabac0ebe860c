#pragma once
// The image files of one folder, filtered by a file-type mask and kept sorted
// by name: the list the catalogue is built from, one entry per photo.
#include "platform/thumbgrid/file_type_mask.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class FolderFileList {
public:
    // "*.psd;*.tif;..." or "psd,tif,..."; extensions compare without regard to case.
    void setMask(const QString& mask);
    QString mask() const { return mask_.text(); }

    // Lists the folder again (an empty or missing folder gives an empty list).
    void setDirectory(const QString& folder);
    QString directory() const { return folder_; }
    void update();

    int count() const { return int(names_.size()); }
    // Photos of the folder whose names are not valid UTF-8: they cannot be
    // opened through Qt and are not in items(); the program says so.
    const QList<QByteArray>& unreadable() const { return unreadable_; }
    // File names without folder, sorted without regard to letter case.
    const QStringList& items() const { return names_; }
    const QString& item(int index) const { return names_.at(index); }

private:
    plat::FileTypeMask mask_;
    QString folder_;
    QStringList names_;
    QList<QByteArray> unreadable_;
};
