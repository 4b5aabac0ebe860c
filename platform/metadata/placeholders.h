#pragma once
// EXIF placeholders: texts like "%EXIF-F-Stop%" that the info panel, the
// review window and the EXIF viewer put into labels and replace by the
// photo's values.
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace meta {

class ExifPlaceholders {
public:
    // Every placeholder, in the order the EXIF viewer lists them:
    // "%EXIF-Camera-Make%", "%EXIF-Camera-Model%", ..., "%EXIF-GPS-Longitude%".
    static const QStringList& names();
    // Whether text holds a placeholder of the list.
    static bool contains(const QString& text);

    // A set without values: every placeholder expands to an empty text
    // (what a photo without EXIF gives).
    ExifPlaceholders() = default;

    // The placeholder's value; empty for a tag the photo lacks or an unknown name.
    QString value(const QString& placeholder) const;
    // text with every placeholder of the list replaced by its value.
    QString expand(const QString& text) const;

private:
    friend std::optional<ExifPlaceholders> readExifPlaceholders(const QString& path);
    QHash<QString, QString> values_;
};

// The placeholder values of the photo at path. Nothing when it has no EXIF
// or the file is missing, unreadable or damaged (the panels then show "N/A").
// Numbers never depend on the locale: "f/2.8", "1/250 s", "50 mm",
// "2024-05-17 14:03:22", "40° 25' 0.48\" N".
std::optional<ExifPlaceholders> readExifPlaceholders(const QString& path);

} // namespace meta
