#pragma once
// The photo scan of the GPX window: the JPEG photos of a folder, by name,
// each with its capture time read from EXIF DateTimeOriginal. The files are
// read on the program's probe threads; the caller collects the finished
// entries in folder order whenever it likes (a window from its timer).
#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace gpx {

struct ScannedPhoto {
    QString path;     // full path
    QString fileName; // without folder
    std::optional<qint64> capture; // capture time (GpxTime.h); nothing without a readable DateTimeOriginal
    bool hasExif = false;
    bool readable = true; // the file could be opened
};

// The JPEG files of a folder ("*.jpg", "*.jpeg", "*.jpe" in any letter
// case), full paths sorted by name without regard to case.
QStringList jpegFilesOf(const QString& folder);

// Reads one photo (any thread).
ScannedPhoto scanPhoto(const QString& path);

class PhotoScan {
public:
    PhotoScan() = default;
    ~PhotoScan();
    PhotoScan(const PhotoScan&) = delete;
    PhotoScan& operator=(const PhotoScan&) = delete;

    // Lists the folder and starts reading its photos; a scan under way is dropped.
    void start(const QString& folder);
    void cancel();

    const QString& folder() const { return folder_; }
    int total() const { return int(files_.size()); }
    int delivered() const { return next_; }
    bool active() const { return active_; }
    // Every photo has been collected.
    bool finished() const { return active_ && next_ >= total(); }

    // The entries read since the last call, in folder order (at most `max`).
    QList<ScannedPhoto> takeReady(int max = 1 << 30);
    // Waits for the rest and collects it (tools without a window).
    QList<ScannedPhoto> takeAll();

private:
    QString folder_;
    QStringList files_;
    QFuture<ScannedPhoto> future_;
    int next_ = 0;
    bool active_ = false;
};

} // namespace gpx
