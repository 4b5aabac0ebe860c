#pragma once
// The scan of the multi-photo map: the selected photos, in grid order, one
// at a time; every JPEG (".jpg" or ".jpeg", any case) with a position is
// listed with it. Other files are passed over silently.
#include <QList>
#include <QString>
#include <QStringList>

namespace gpsmulti {

struct PhotoPosition {
    QString path;
    double lat = 0;
    double lon = 0;
};

class MultiPhotoScan {
public:
    explicit MultiPhotoScan(QStringList paths = {});

    // Looks at the next photo; false when every photo has been looked at.
    bool step();
    bool finished() const { return next_ >= paths_.size(); }
    int position() const { return int(next_); }
    int count() const { return int(paths_.size()); }
    const QList<PhotoPosition>& found() const { return found_; }

    static bool isJpegName(const QString& path);

private:
    QStringList paths_;
    qsizetype next_ = 0;
    QList<PhotoPosition> found_;
};

} // namespace gpsmulti
