#pragma once
// Everything the review window shows of one photo, read together off the
// interface thread: the picture for the screen and the capture data.
#include "platform/metadata/placeholders.h"
#include "tools/review/ReviewDecoder.h"

#include <QSize>
#include <QString>

#include <optional>

namespace review {

struct ReviewFrame {
    QString path;
    QSize box;                                     // the view size it was decoded for
    DecodedPhoto photo;                            // null picture when unreadable
    std::optional<meta::ExifPlaceholders> exif;    // nothing without EXIF
    bool hasGps = false;                           // EXIF latitude and longitude both present
    qint64 fileSize = -1;                          // -1 when the file is missing
};

// Reads the photo at `path` for a view of `box` pixels. Safe on any thread.
ReviewFrame loadReviewFrame(const QString& path, QSize box);

} // namespace review
