#pragma once
// Every EXIF value of a photo, for the EXIF viewer.
#include <QList>
#include <QString>

#include <optional>

namespace meta {

struct ExifEntry {
    QString key;      // "Exif.Photo.FNumber"
    QString group;    // "Photo", "Image", "GPSInfo", "Nikon3", ...
    QString tagName;  // "FNumber"
    QString label;    // "F Number" (English)
    quint16 tagId = 0;
    QString typeName; // "Rational", "Ascii", "Short", ...
    qint64 count = 0; // components
    // The value as a photographer reads it: texts decoded (UserComment after
    // its character-set prefix, the Windows XP tags from UTF-16, Artist or
    // Copyright in UTF-8 or Latin-1), codes explained ("Horizontal (normal)",
    // "F2.8", "1/250 s"), long binary blocks as "(1234 bytes)".
    QString value;

    bool operator==(const ExifEntry&) const = default;
};

// The EXIF entries in file order (makers' notes included). An empty list
// when the photo has no EXIF; nothing when the file is missing, unreadable
// or damaged.
std::optional<QList<ExifEntry>> readExifList(const QString& path);

} // namespace meta
