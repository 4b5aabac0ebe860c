#pragma once
// The EXIF viewer's rows: one per EXIF placeholder the program knows, in its
// order, with the photo's value (texts decoded: UserComment after its
// character-set prefix, the Windows XP tags from UTF-16, Artist and
// Copyright in UTF-8 or Latin-1).
#include <QList>
#include <QString>

namespace exif_viewer {

struct ExifRow {
    QString key;   // "%EXIF-Camera-Make%"
    QString value; // empty for a tag the photo lacks
    bool operator==(const ExifRow&) const = default;
};

// Always one row per placeholder: a photo without EXIF, or a file that cannot
// be read, gets empty values (never another photo's). `readable` says whether
// the photo's EXIF could be read at all.
QList<ExifRow> exifRows(const QString& path, bool* readable = nullptr);

} // namespace exif_viewer
